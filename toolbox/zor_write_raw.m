function zor_write_raw(filename, info, data, varargin)
% ZOR_WRITE_RAW  Write a raw FIFF recording that MNE-Python reads back as
%   written.
%   zor_write_raw(filename, info, data, ...) writes DATA (an nchan x n real
%   matrix in SI units, double or single) with the measurement info INFO
%   (as zor_read_info or zor_raw_open returns it: nchan, sfreq, ch_names
%   and chs must be present and agree with each other and with DATA; every
%   other field may be missing or empty), as mne.io.Raw.save writes it.
%   Options (name-value pairs):
%     'first_samp'      the first sample number (0)
%     'format'          'single' (default, as MNE), 'double', 'int' or
%                       'short'; for the integer formats every value is
%                       stored as fix(value / (cal * range)), as MNE stores
%                       it; 'single' and 'double' store every value as it
%                       is, NaN and Inf too (in 'single' a value beyond its
%                       range becomes Inf), as MNE stores them
%     'buffer_seconds'  the length of a data buffer (1 s; ceil(seconds *
%                       sfreq) samples)
%     'split_size'      the largest part in bytes (2^31); later parts are
%                       named as MNE names them: name-1.fif, name-2.fif, ...
%     'annotations'     the annotations struct (onset, duration,
%                       description) as zor_raw_open returns it; onsets in
%                       seconds from the measurement date, or from sample 0
%                       without one. 'BAD_ACQ_SKIP' annotations on buffer
%                       boundaries are written as data skips, as MNE does
%                       (their onsets and ends in samples rounded as MNE
%                       rounds them, halves to the even number); when one
%                       of them is not on buffer boundaries, none is a skip:
%                       their samples are written, with the warning
%                       zor:skipsNotAligned (MNE warns too).
%     'overwrite'       replace an existing file (false)
%     'sync'            sync every file to the disk before it takes its
%                       name, and the folder after (true), so that a power
%                       loss leaves each name whole, old or new; false skips
%                       the syncs (for scratch files)
%   A name ending in .gz is written gzipped. The file (every part) is
%   written under a temporary name in the same folder and renamed into
%   place only when complete; on any error nothing appears under the final
%   name and an old file stays as it was.
%   A split file is several files, each renamed into place in its own
%   step: a failed rename puts every old part back before the error, but
%   a crash (a power loss) in the middle of the renames can leave the set
%   part old, part new, each part whole; the old parts may then remain
%   beside them as hidden files .<name>.<token>.old.
%   Errors: zor:badArgument (a missing, inconsistent or mistyped field or
%   option, named), zor:outOfRange (in the formats 'int' and 'short' only:
%   a value that does not fit the format, or is not finite; the channel
%   and sample are named; MNE would store a wrapped integer),
%   zor:fileExists, zor:writeFailed.
%   Warning: zor:skipsNotAligned (data skips off the buffer boundaries,
%   written as samples; see 'annotations').
%
%   Example:
%     raw = zor_raw_open('sample_raw.fif');
%     x = zor_raw_read(raw, 1, 10 * raw.sfreq);
%     zor_write_raw('first10s_raw.fif', raw.info, x, 'first_samp', raw.first_samp);
%
%   See also ZOR_RAW_SAVE, ZOR_RAW_OPEN, ZOR_READ_INFO.
if nargin < 3
  base_fail('badArgument', '', 'call as zor_write_raw(filename, info, data, ...)');
end
write_open(filename, true, true);
o = write_opts(filename, struct('first_samp', 0, 'format', 'single', 'buffer_seconds', 1, ...
                                     'split_size', 2^31, 'annotations', [], 'overwrite', false), varargin);
info = write_check_info(info, filename);
if ~(isa(data, 'double') || isa(data, 'single')) || ~isreal(data) || ndims(data) ~= 2
  base_fail('badArgument', filename, 'data must be a real double or single matrix (nchan x n)');
end
if size(data, 1) ~= info.nchan || size(data, 2) < 1
  base_fail('badArgument', filename, 'data is %d x %d; it must have info.nchan (%d) rows and a sample', ...
            size(data, 1), size(data, 2), info.nchan);
end
r = write_raw_opts(filename, o, info);
r.skip_first = r.first_samp;
r.start = 0;
write_open(filename, r.overwrite, true);
write_raw_file(filename, info, @(a, b) double(data(:, a:b)), size(data, 2), r);
end
