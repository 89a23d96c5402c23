function zor_raw_save(raw, filename, first, last, picks, varargin)
% ZOR_RAW_SAVE  Write a crop and pick of an open recording as a raw FIFF
%   file, streaming it: the recording is never read whole.
%   zor_raw_save(raw, filename, first, last, picks, ...) writes samples
%   FIRST to LAST (1-based, counted from the recording's first sample, both
%   included; [] for the whole) of the channels PICKS (1-based indices or a
%   cell of names, each at most once; [] for all) of RAW (from
%   ZOR_RAW_OPEN), as mne.io.Raw.save(fname, picks, tmin, tmax) writes it:
%     - the info is changed as MNE's pick changes it (the channels and bad
%       channels picked; compensation matrices dropped when a channel they
%       need is not picked; see the private write_pick_info);
%     - the first sample is the recording's first sample plus first - 1;
%     - a recording opened with corrections (ZOR_RAW_OPEN's 'proj',
%       'grade') is written corrected, its info as corrected (projectors
%       active, every one kept; the MEG coil types at the new grade,
%       info.comps as stored), as MNE writes it after apply_proj and
%       apply_gradient_compensation;
%     - the annotations are kept whole (readers clip them to the samples
%       the file holds; a channel-specific one keeps the channels picked,
%       and is dropped when none of its channels is, as MNE's pick drops
%       it), and data skips that fall on buffer boundaries
%       stay data skips; when one falls elsewhere (after a crop, or in
%       buffers of another buffer_seconds), none does: their samples are
%       written as they read (zeros where the recording skipped them),
%       with the warning zor:skipsNotAligned, as MNE writes them with its
%       own warning.
%   Options as ZOR_WRITE_RAW ('format', 'split_size', 'overwrite', 'sync'),
%   and 'buffer_seconds', whose default is the recording's own buffer length
%   (the median of its buffers, as MNE's), and 'annotations' (the
%   recording's by default). The samples are read, converted and written
%   a few buffers at a time. A value that does not fit an integer format
%   stops the write (zor:outOfRange, naming the channel and the sample,
%   numbered as FIRST and LAST are): the temporary file is removed and
%   nothing appears under FILENAME.
%   A crash (a power loss) in the middle of the renames of a split file
%   can leave it part old, part new, each part whole (see ZOR_WRITE_RAW).
%
%   Example:
%     raw = zor_raw_open('sample_raw.fif');
%     meg = find([raw.info.chs.kind] == 1);
%     zor_raw_save(raw, 'meg_first_minute_raw.fif', 1, 60 * raw.sfreq, meg);
%
%   See also ZOR_WRITE_RAW, ZOR_RAW_OPEN, ZOR_RAW_READ.
if nargin < 2
  base_fail('badArgument', '', 'call as zor_raw_save(raw, filename, first, last, picks, ...)');
end
write_open(filename, true, true);
if ~isstruct(raw) || ~isfield(raw, 'fiff') || ~isfield(raw, 'n_times') || ~isfield(raw, 'info')
  base_fail('badArgument', filename, 'the first argument must be a recording opened by zor_raw_open');
end
if nargin < 3 || isempty(first)
  first = 1;
end
if nargin < 4 || isempty(last)
  last = raw.n_times;
end
if nargin < 5
  picks = [];
end
n = raw.n_times;
if ~isnumeric(first) || ~isnumeric(last) || ~isscalar(first) || ~isscalar(last) || ...
    first ~= round(first) || last ~= round(last) || first < 1 || last > n || first > last
  base_fail('badArgument', filename, 'first and last must be whole numbers with 1 <= first <= last <= %d', n);
end
info = raw.info;
if isempty(picks)
  sel = 1:info.nchan;
elseif iscellstr(picks)
  [found, sel] = ismember(picks, info.ch_names);
  if ~all(found)
    base_fail('unknownChannel', filename, 'no channel named %s', picks{find(~found, 1)});
  end
elseif isnumeric(picks) && all(picks(:) == round(picks(:))) && all(picks(:) >= 1 & picks(:) <= info.nchan)
  sel = double(picks(:)');
else
  base_fail('badArgument', filename, 'picks must be channel indices from 1 to %d or a cell of names', info.nchan);
end
sel = reshape(sel, 1, []);
if numel(unique(sel)) ~= numel(sel)
  base_fail('badArgument', filename, 'picks holds a channel twice');
end
defaults = struct('format', 'single', 'buffer_seconds', fiff_own_buffer(raw), ...
                  'split_size', 2^31, 'annotations', raw.annotations, 'overwrite', false);
o = write_opts(filename, defaults, varargin);
o.first_samp = raw.first_samp + first - 1;
info = write_pick_info(info, sel);
info = write_check_info(info, filename);
o.annotations = write_prune_annotations(write_check_annotations(o.annotations, filename), info.ch_names);
r = write_raw_opts(filename, o, info);
r.skip_first = raw.first_samp;
r.start = first - 1;
write_open(filename, r.overwrite, true);
write_raw_file(filename, info, @(a, b) zor_raw_read(raw, first - 1 + a, first - 1 + b, sel), ...
                    last - first + 1, r);
end

function s = fiff_own_buffer(raw)
% The recording's buffer length in seconds as MNE takes it: the median of
% the sample counts of the last part's buffers and skips.
f = raw.fiff;
if ~isfield(f, 'seg_n') || ~isfield(f, 'seg_part') || isempty(f.seg_n)
  s = 1;
  return;
end
s = median(f.seg_n(f.seg_part == max(f.seg_part))) / raw.sfreq;
end
