function s = ica_json(v, file, what)
% ICA_JSON  A host value as Python's json.dumps writes the value
%   zor_read_ica decodes it from (ica_value), so that MNE's json.loads
%   gives back what MNE stored: int64 (and the other integer classes) as
%   integers, doubles always with a fraction or an exponent (the shortest
%   text that reads back as the same double; NaN, Infinity), logical as
%   true/false, [] as null, char as a string, an m x 2 cell as an object
%   (keys char), an m x 1 cell as a list, a numeric row or column of more
%   than one element as a list. Anything else is zor:badArgument for FILE,
%   naming WHAT.
if isempty(v) && isnumeric(v) && isequal(size(v), [0 0])
  s = 'null';
elseif ischar(v) && (size(v, 1) == 1 || isempty(v))
  s = json_string(v);
elseif iscell(v) && ndims(v) == 2 && size(v, 2) == 2 && (size(v, 1) ~= 1 || ischar(v{1, 1}))
  parts = cell(1, size(v, 1));
  for k = 1:size(v, 1)
    if ~ischar(v{k, 1}) || size(v{k, 1}, 1) > 1
      base_fail('badArgument', file, '%s: the keys (column 1) must be char rows', what);
    end
    parts{k} = [json_string(v{k, 1}) ': ' ica_json(v{k, 2}, file, what)];
  end
  s = ['{' strjoin(parts, ', ') '}'];
elseif iscell(v) && (size(v, 2) == 1 || isempty(v))
  parts = cell(1, numel(v));
  for k = 1:numel(v)
    parts{k} = ica_json(v{k}, file, what);
  end
  s = ['[' strjoin(parts, ', ') ']'];
elseif (isnumeric(v) || islogical(v)) && isreal(v) && isvector(v) && ~isscalar(v) || (isnumeric(v) && isequal(size(v), [1 0]))
  parts = cell(1, numel(v));
  for k = 1:numel(v)
    parts{k} = ica_json(v(k), file, what);
  end
  s = ['[' strjoin(parts, ', ') ']'];
elseif islogical(v) && isscalar(v)
  if v
    s = 'true';
  else
    s = 'false';
  end
elseif isinteger(v) && isscalar(v)
  s = sprintf('%d', v);
elseif isa(v, 'double') && isscalar(v) && isreal(v)
  s = json_float(v);
else
  base_fail('badArgument', file, '%s holds a value of class %s and size %s, which MNE''s JSON does not hold', ...
            what, class(v), mat2str(size(v)));
end
end

function s = json_float(x)
% Python's repr of a float: the shortest digits that read back exactly,
% with '.0' added to a whole number.
if isnan(x)
  s = 'NaN';
  return;
elseif isinf(x)
  if x > 0
    s = 'Infinity';
  else
    s = '-Infinity';
  end
  return;
end
for p = 1:17
  s = sprintf('%.*g', p, x);
  if str2double(s) == x
    break;
  end
end
% %g writes e-05 where Python writes e-05 too, but e+16 as Python's 1e+16.
if isempty(strfind(s, '.')) && isempty(strfind(s, 'e'))
  s = [s '.0'];
end
end

function s = json_string(t)
% A JSON string as json.dumps writes it (ensure_ascii): quotes, backslashes
% and control characters escaped, DEL and the characters past ASCII as \u
% escapes (of their UTF-8 decoding: the toolbox holds text as bytes).
b = double(t);
if any(b > 127)
  cp = utf8_points(uint8(t));
else
  cp = b;
end
s = base_json_text(cp);
end

function cp = utf8_points(b)
% The code points of UTF-8 bytes (a byte that starts no valid sequence
% stands for itself, as Latin-1).
b = double(b);
cp = zeros(1, 0);
k = 1;
n = numel(b);
while k <= n
  c = b(k);
  len = 1;
  if c >= 240 && k + 3 <= n
    len = 4;
  elseif c >= 224 && k + 2 <= n
    len = 3;
  elseif c >= 192 && k + 1 <= n
    len = 2;
  end
  if len > 1 && all(b(k + 1:k + len - 1) >= 128 & b(k + 1:k + len - 1) < 192)
    masks = [0 31 15 7];
    v = bitand(c, masks(len));
    for j = 1:len - 1
      v = v * 64 + bitand(b(k + j), 63);
    end
    cp(end + 1) = v; %#ok<AGROW>
    k = k + len;
  else
    cp(end + 1) = c; %#ok<AGROW>
    k = k + 1;
  end
end
end
