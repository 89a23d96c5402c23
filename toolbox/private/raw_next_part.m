function next = raw_next_part(f)
% RAW_NEXT_PART  The next part of a split file ('' for the last part), as
%   a full path in the folder of this part. The first reference block whose
%   role is "next file" gives it: by its stored name, or else by its number,
%   from which the name is made out of this part's name (see below). A
%   reference of another role counts for nothing. A stored name must be a
%   plain file name (printable ASCII, no folder separators), and the part
%   it names must exist (zor:badStructure, zor:missingSplit).
%
%   A numbered name: the number after the last '-' before the first '.'
%   of this part's name is replaced ("rec-1.fif" -> "rec-2.fif"); a name
%   without such a number gets it ("rec.fif" -> "rec-1.fif", "rec" ->
%   "rec-1"). Names are handled as bytes (no pattern functions, which may
%   refuse bytes that are not UTF-8), so any file name works.
K = base_kinds();
next = '';
[folder, base, ext] = fileparts(f.file);
for b = tree_blocks(f, K.block.ref)
  next = '';
  for i = tree_in(f, b)
    switch f.kind(i)
      case K.tag.ref_role
        if tag_number(f, i, 'reference role') ~= 2      % next file
          next = '';
          break;
        end
      case K.tag.ref_file_name
        name = tag_string(f, i);
        if isempty(name) || any(name < 32 | name > 126) || any(name == '/' | name == '\') || ...
           strcmp(name, '.') || strcmp(name, '..')
          base_fail('badStructure', f.file, 'the stored name of the next part is not a plain file name');
        end
        next = [folder filesep name];
      case K.tag.ref_file_num
        if isempty(next)
          num = tag_number(f, i, 'part number');
          if num ~= fix(num) || num < 0
            base_fail('badStructure', f.file, 'the number of the next part is %g', num);
          end
          next = [folder filesep fiff_numbered_name([base ext], num)];
        end
    end
  end
  if ~isempty(next)
    break;
  end
end
if ~isempty(next) && ~exist(next, 'file')
  [~, nb, ne] = fileparts(next);
  base_fail('missingSplit', f.file, 'the next part of the file, %s, does not exist', [nb ne]);
end
end

function name = fiff_numbered_name(base, num)
dot = find(base == '.', 1);
if isempty(dot)
  dot = numel(base) + 1;
end
stem = base(1:dot - 1);
dash = find(stem == '-', 1, 'last');
if ~isempty(dash) && dash < numel(stem) && all(stem(dash + 1:end) >= '0' & stem(dash + 1:end) <= '9')
  stem = stem(1:dash - 1);
end
name = [stem '-' sprintf('%d', num) base(dot:end)];
end
