function info = zor_read_info(filename)
% ZOR_READ_INFO  The measurement info of a FIFF file.
%   info = zor_read_info(filename) reads the measurement info of a raw,
%   evoked or epochs file (also gzipped, .fif.gz) without reading its data,
%   as mne.io.read_info does. Every numeric field is a double:
%     nchan, sfreq, highpass, lowpass   as stored (highpass 0 and lowpass
%                       sfreq/2 when absent)
%     meas_date         [seconds microseconds] since 1970, from the date tag
%                       or else the measurement id; [] when there is none
%     description, experimenter, line_freq   ('' or [] when absent)
%     ch_names          1 x nchan cell of whole channel names
%     bads              cell of the names of bad channels
%     chs               1 x nchan struct: ch_name, scanno, logno, kind,
%                       range, cal, coil_type, loc (12 x 1), unit,
%                       unit_mul, coord_frame
%     dig               struct array: kind, ident, r (3 x 1, m), coord_frame
%     dev_head_t        struct from, to, trans (4 x 4), or []
%     projs             struct array: desc, kind, active (logical),
%                       col_names (cell), data (nvec x ncol), explained_var
%   Errors (identifiers): zor:fileNotFound, zor:notFiff, zor:truncated,
%   zor:badStructure, zor:wrongKind (no measurement info in the file).
%
%   Example:
%     info = zor_read_info('sample_raw.fif');
%     megs = find([info.chs.kind] == 1);
%
%   See also ZOR_RAW_OPEN, ZOR_RAW_READ.
try
  f = fiff_open(filename);
  missing = fiff_missing(f);
  if ~isempty(missing) && ~fiff_info_whole(f)
    fiff_complete(f);
  end
  info = fiff_meas_info(f);
catch err
  fiff_guard(err, filename);
end
if ~isempty(missing)
  % As the raw reader: a file cut short after its info gives the info.
  fiff_warn('truncated', f.file, 'the file is cut short (%s): its measurement info is whole', missing);
end
end

function whole = fiff_info_whole(f)
% The one measurement-info block of the file ends before the file does.
K = fiff_kinds();
mi = fiff_blocks(f, K.block.meas_info, fiff_blocks(f, K.block.meas));
whole = numel(mi) == 1 && ~f.blk.open(mi);
end
