function what = check_missing(f)
% CHECK_MISSING  What the end of the file of F cuts off, in words ('' when
%   the file ends cleanly): a tag whose payload runs past the end, a tag
%   header cut short, and the blocks left open. The one description of a
%   file cut short, for the errors of readers that need every tag
%   (check_complete) and the warnings of those that read what is there.
what = '';
if f.cut > 0
  have = f.len - f.fpos(f.cut) - 16;
  what = sprintf('the file ends inside the tag of kind %d at byte %d (%d of %d payload bytes present, %s)', ...
                 f.kind(f.cut), f.fpos(f.cut), have, f.size(f.cut), fiff_bytes_missing(f.size(f.cut) - have));
elseif f.tail > 0
  what = sprintf('the file ends inside a tag header (%d bytes at byte %d, %s)', ...
                 f.tail, f.len - f.tail, fiff_bytes_missing(16 - f.tail));
end
open = find(f.blk.open);
if ~isempty(open)
  blocks = sprintf('the file ends inside a block of kind %d begun at byte %d', ...
                   f.blk.kind(open(end)), f.fpos(f.blk.first(open(end))));
  if numel(open) > 1
    blocks = sprintf('%s (%d blocks left open)', blocks, numel(open));
  end
  if isempty(what)
    what = blocks;
  else
    what = sprintf('%s; it %s', what, blocks(10:end));
  end
end
end

function s = fiff_bytes_missing(n)
if n == 1
  s = '1 byte missing';
else
  s = sprintf('%d bytes missing', n);
end
end
