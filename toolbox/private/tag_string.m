function s = tag_string(f, i)
% TAG_STRING  The text payload of tag i of F as a char row ('' when i is
%   empty). FIFF text is Latin-1, one byte a character, not terminated.
if isempty(i)
  s = '';
  return;
end
s = char(file_payload(f, i(1)));
end
