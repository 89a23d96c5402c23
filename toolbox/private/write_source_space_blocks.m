function blocks = write_source_space_blocks(src, file, what)
% WRITE_SOURCE_SPACE_BLOCKS  The source-space blocks of a FIFF file, as
%   MNE's writer (_write_one_source_space) puts them, from the struct array
%   SRC that zor_read_source_spaces returns, for a writer that makes the
%   rest of its file itself (the inverse operator's; the source-space and
%   forward writers have the engine write their whole file).
%   blocks = write_source_space_blocks(src, file, what) has the engine
%   (fiff_engine 'mne_blocks', engine/zor_write_source_spaces.h, which says
%   what every field must be) check every space first and raise
%   zor:badArgument for the first field at fault (the message names it as
%   WHAT(k).field, e.g. 'src(2).rr' or 'inv.src(1).nn'; FILE names the
%   file), so a writer that calls it before it opens its file writes no
%   byte of bad input. It then gives a 1 x 1 cell holding the blocks (each
%   with its start and end tags) as one uint8 column, in the order of SRC.
%   Nothing is transformed: the spaces are written in the frame they are
%   in.
try
  blocks = {fiff_engine('mne_blocks', 'src', src, write_space_inverses(src), what, file)};
catch err
  base_engine_error(err, file);
end
end
