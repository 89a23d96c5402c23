function [info, mi] = info_meas(f, clean_bads)
% INFO_MEAS  The measurement info of F, as mne.io.read_info reads it.
%   The file must hold exactly one measurement block with exactly one
%   measurement-info block inside (zor:wrongKind otherwise). mi is that info
%   block. Every part MNE reads is there (see zor_read_info for the fields);
%   a part the file does not hold is empty ('' for text, [] for a number or
%   a struct, a 0 x 0 struct array for a list), or the value MNE computes or
%   defaults. With clean_bads true bad channels that are not channels of the
%   file are dropped, as MNE does when it reads raw, evoked and epochs files.
%   The toolbox's engine decodes the whole info in one call (fiff_engine
%   'info'); only the two transforms MNE computes are finished here
%   (info_transforms), with the host's own linear algebra, so that they
%   agree with MNE's to the bit.
if nargin < 2
  clean_bads = false;
end
try
  [info, mi, invert_dev_head, make_dev_ctf] = fiff_engine('info', f, 'meas', double(clean_bads));
catch err
  base_engine_error(err, f.file);
end
info = info_transforms(info, invert_dev_head, make_dev_ctf);
end
