function evoked = zor_read_evoked(filename, varargin)
% ZOR_READ_EVOKED  The evoked data sets (averages) of a FIFF file.
%   evoked = zor_read_evoked(filename) reads every evoked data set of an
%   evoked file (also gzipped, .fif.gz), as mne.read_evokeds(filename,
%   baseline=None, proj=False) reads them: no baseline correction and no
%   projector applied (the stored values, as the MATLAB tools give them).
%   evoked = zor_read_evoked(filename, 'proj', true) applies the projectors
%   as mne.read_evokeds(filename, baseline=None) does (its default
%   proj=True): each set's data times I - U * U' (U the orthonormal basis of
%   every projector's vectors on the good channels; bad channels pass
%   unchanged) and info.projs marked active; projectors that are all active
%   already, or that touch no good channel, change nothing, as in MNE. The
%   values equal MNE's to within rounding. evoked is a 1 x k struct array, one item a set in
%   file order, with the fields (every number a double):
%     comment       the set's comment ('No comment' when there is none)
%     nave          the number of averaged epochs (1 when not stored)
%     kind          MNE's name of the aspect: 'average', 'standard_error',
%                   'single_epoch', 'partial_average',
%                   'alternating_subaverage', 'sample_cut_out_by_graph',
%                   'power_density_spectrum', 'dipole_amplitude_cuvre',
%                   'squid_modulation_lower_bound',
%                   'squid_modulation_upper_bound', 'squid_gate_setting'
%                   ('' for a code MNE does not know)
%     aspect_kind   the stored aspect code (100 average, 101 standard error)
%     first, last   the sample numbers of the first and last sample
%     sfreq         the sampling rate (Hz)
%     times         1 x n, seconds: the stored first time plus k / sfreq, or
%                   else first:last over sfreq
%     data          nchan x n, SI units: the stored values times each
%                   channel's cal (for old-pack data, one tag a channel,
%                   (sample x scale + offset) x cal)
%     baseline      [tmin tmax] (s) of a baseline correction applied before
%                   the file was written, else []
%     maxshield     true when the data are an unprocessed active-shielding
%                   aspect (which MNE reads only when allowed to)
%     info          the measurement info, as zor_read_info returns it, with
%                   bad channels that are not channels of the file dropped
%   Errors (identifiers): zor:fileNotFound, zor:notFiff, zor:truncated,
%   zor:badStructure, zor:wrongKind (a file without evoked data: the
%   message says what it holds), zor:badArgument (a bad option); the
%   warning zor:projReduced as MNE warns (a projection vector that keeps
%   less than 90 % of its length on the good channels).
%
%   Example:
%     ev = zor_read_evoked('sample-ave.fif');
%     plot(ev(1).times, ev(1).data');
%     ev = zor_read_evoked('sample-ave.fif', 'proj', true);   % MNE's default
%
%   See also ZOR_READ_INFO, ZOR_READ_EPOCHS.

% The engine opens and decodes the file in one call (fiff_engine 'load'):
% every set, with the fields of the measurement info that its own channel
% records replace, and the info once, which every set shares.
o = struct('proj', false);
if nargin > 1
  o = corr_opts(filename, o, varargin);
end
try
  v = fiff_engine('load', 'evoked', filename);
catch err
  base_engine_error(err, filename);
end
info = info_transforms(v.info, v.invert_dev_head, v.make_dev_ctf);
evoked = v.sets;
for s = 1:numel(evoked)
  own = evoked(s).info;
  evoked(s).info = info;
  if ~isempty(own)
    for name = fieldnames(own)'
      evoked(s).info.(name{1}) = own.(name{1});
    end
  end
end
if o.proj
  seen = struct('info', {}, 'U', {});
  for s = 1:numel(evoked)
    [evoked(s), seen] = fiff_apply_proj(evoked(s), filename, seen);
  end
end
end

function [ev, seen] = fiff_apply_proj(ev, filename, seen)
% The projectors applied to one set, as MNE's Evoked.apply_proj does (by
% the engine, in the order of sums the raw reads use). Sets of one info
% share one projector (SEEN), so that its warnings come once.
projs = ev.info.projs;
if isempty(projs) || all([projs.active])
  return;
end
key = struct('projs', projs, 'ch_names', {ev.info.ch_names}, 'bads', {ev.info.bads});
at = find(arrayfun(@(x) isequal(x.info, key), seen), 1);
if isempty(at)
  seen(end + 1) = struct('info', key, 'U', corr_projector(ev.info, filename));
  at = numel(seen);
end
U = seen(at).U;
if isempty(U)
  return;
end
try
  ev.data = fiff_engine('mix', ev.data, corr_mix([], U, []));
catch err
  base_engine_error(err, filename);
end
[ev.info.projs.active] = deal(true);
end
