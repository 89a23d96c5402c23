function s = base_json_text(cp)
% BASE_JSON_TEXT  The JSON string literal of the characters of code points
%   CP, as Python's json.dumps writes it (ensure_ascii): quotes,
%   backslashes and control characters escaped (newline, return, tab,
%   backspace and form feed by their short escapes), DEL and the
%   characters past ASCII as \u escapes (two, a surrogate pair, past the
%   basic plane). Callers decide what the code points of their text are.

% The characters with a short escape: " \ newline, return, tab,
% backspace, form feed.
short = [34 92 10 13 9 8 12];
escapes = {'\"', '\\', '\n', '\r', '\t', '\b', '\f'};
out = cell(1, numel(cp));
for k = 1:numel(cp)
  c = cp(k);
  e = find(short == c, 1);
  if ~isempty(e)
    out{k} = escapes{e};
  elseif c >= 65536
    c = c - 65536;
    out{k} = sprintf('\\u%04x\\u%04x', 55296 + floor(c / 1024), 56320 + mod(c, 1024));
  elseif c < 32 || c > 126
    out{k} = sprintf('\\u%04x', c);
  else
    out{k} = char(c);
  end
end
s = ['"' [out{:}] '"'];
end
