function fiff_complete(f)
% FIFF_COMPLETE  F must end cleanly: no tag or header cut short, no block
%   left open. Readers of files other than raw recordings need every tag.
if f.cut > 0
  fiff_fail('truncated', f.file, 'the file ends inside the tag of kind %d at byte %d (%d of %d payload bytes present)', ...
            f.kind(f.cut), f.fpos(f.cut), f.len - f.fpos(f.cut) - 16, f.size(f.cut));
end
if f.tail > 0
  fiff_fail('truncated', f.file, 'the file ends inside a tag header (%d bytes at byte %d)', f.tail, f.len - f.tail);
end
open = find(f.blk.open, 1);
if ~isempty(open)
  fiff_fail('truncated', f.file, 'the file ends inside a block of kind %d begun at byte %d', ...
            f.blk.kind(open), f.fpos(f.blk.first(open)));
end
end
