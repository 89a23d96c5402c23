function s = fiff_string(f, i)
% FIFF_STRING  The text payload of tag i of F as a char row ('' when i is
%   empty). FIFF text is Latin-1, one byte a character, not terminated.
if isempty(i)
  s = '';
  return;
end
s = char(fiff_payload(f, i(1)));
end
