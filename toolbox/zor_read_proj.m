function projs = zor_read_proj(filename)
% ZOR_READ_PROJ  The projectors (SSP vectors) of a FIFF projector file.
%   projs = zor_read_proj(filename) reads the projectors of the file's first
%   projector block (-proj.fif, also gzipped), as mne.read_proj(filename)
%   does, into a struct array like the projs of zor_read_info:
%     desc            the description (char row)
%     kind            the projector kind (1 field, 2 dipole, ...)
%     active          logical
%     col_names       1 x ncol cell of channel names
%     data            nvec x ncol double
%     explained_var   the explained variance, [] when not stored
%   Any FIFF file without projectors (a raw recording without them, an
%   event file, ...) gives an empty result, as in MNE; the projectors of
%   any file that has them (a raw or evoked file) are read the same way.
%   A file cut short after its projectors gives them with the warning
%   zor:truncated.
%   Errors (identifiers): zor:fileNotFound, zor:notFiff, zor:truncated,
%   zor:badStructure.
%
%   Example:
%     p = zor_read_proj('sample_ecg-proj.fif');
%     names = p(1).col_names;
%
%   See also ZOR_READ_INFO, ZOR_READ_COV.
try
  K = base_kinds();
  f = file_open(filename);
  % A file cut short after its projectors (a raw recording stopped inside
  % its data) gives them, with a warning.
  blocks = tree_blocks(f, K.block.proj);
  check_cut_ok(f, ~isempty(blocks) && ~f.blk.open(blocks(1)), 'its projectors are whole');
  projs = info_projs(f, 0);
catch err
  base_guard(err, filename);
end
end
