function evoked = zor_read_evoked(filename)
% ZOR_READ_EVOKED  The evoked data sets (averages) of a FIFF file.
%   evoked = zor_read_evoked(filename) reads every evoked data set of an
%   evoked file (also gzipped, .fif.gz), as mne.read_evokeds(filename,
%   baseline=None, proj=False) reads them: no baseline correction and no
%   projector applied. evoked is a 1 x k struct array, one item a set in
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
%   message says what it holds).
%
%   Example:
%     ev = zor_read_evoked('sample-ave.fif');
%     plot(ev(1).times, ev(1).data');
%
%   See also ZOR_READ_INFO, ZOR_READ_EPOCHS.
try
  K = base_kinds();
  f = file_open(filename);
  check_complete(f);
  meas = tree_blocks(f, K.block.meas);
  sets = [];
  if numel(meas) == 1
    sets = tree_blocks(f, K.block.evoked, meas);
  end
  if isempty(sets) || isempty(tree_blocks(f, K.block.processed_data, meas))
    base_fail('wrongKind', f.file, 'the file holds %s, not evoked data', check_holds(f));
  end
  info = info_meas(f, true);
  evoked = struct('comment', {}, 'nave', {}, 'kind', {}, 'aspect_kind', {}, 'first', {}, ...
                  'last', {}, 'sfreq', {}, 'times', {}, 'data', {}, 'baseline', {}, ...
                  'maxshield', {}, 'info', {});
  % The first aspect block inside each set (an active-shielding aspect
  % where there is no plain one).
  plain = tree_blocks(f, K.block.aspect, meas);
  ias = tree_blocks(f, K.block.ias_aspect, meas);
  for s = 1:numel(sets)
    b = sets(s);
    inside = @(a) a(find(f.blk.first(a) > f.blk.first(b) & f.blk.last(a) <= f.blk.last(b), 1));
    asp = inside(plain);
    maxshield = isempty(asp);
    if maxshield
      asp = inside(ias);
    end
    if isempty(asp)
      base_fail('badStructure', f.file, 'the evoked set at byte %d has no aspect block', f.fpos(f.blk.first(b)));
    end
    evoked(s) = fiff_evoked_set(f, b, asp, maxshield, info);
  end
catch err
  base_guard(err, filename);
end
end

function ev = fiff_evoked_set(f, b, asp, maxshield, info)
% One evoked block: its own tags, then those of its aspect block asp. Of
% a tag given twice the last one counts.
K = base_kinds();
tags = tree_in(f, b);
k = f.kind(tags);
last = @(kind) tree_pick(f, tags, kind, 'last');
comment = tag_string(f, last(K.tag.comment));
if isempty(last(K.tag.comment))
  comment = 'No comment';
end
num = @(kind, what) tag_number(f, last(kind), what, []);
first = num(K.tag.first_sample, 'first sample');
lastsamp = num(K.tag.last_sample, 'last sample');
first_time = num(K.tag.first_time, 'first time');
nsamp = num(K.tag.no_samples, 'number of samples');
bmin = num(K.tag.mne_baseline_min, 'baseline start');
bmax = num(K.tag.mne_baseline_max, 'baseline end');
nchan = num(K.tag.nchan, 'number of channels');
baseline = [];
if ~isempty(bmin) || ~isempty(bmax)
  if isempty(bmin) || isempty(bmax)
    base_fail('badStructure', f.file, 'an evoked set at byte %d stores one end of its baseline only', ...
              f.fpos(f.blk.first(b)));
  end
  baseline = [bmin bmax];
end
% Channel information of the set itself replaces that of the info.
if ~isempty(nchan) && nchan > 0
  recs = tags(k == K.tag.ch_info);
  if numel(recs) ~= nchan
    base_fail('badStructure', f.file, 'an evoked set has %d channel records for %d channels', ...
              numel(recs), nchan);
  end
  [chs, mapping] = info_chs(f, b, recs);
  info.chs = chs;
  info.ch_names = {chs.ch_name};
  info.nchan = nchan;
  info.bads = info_rename(info.bads, mapping);
  sfreq = num(K.tag.sfreq, 'sampling rate');
  if ~isempty(sfreq) && sfreq > 0
    info.sfreq = sfreq;
  end
end
at = tree_in(f, asp);
lasta = @(kind) tree_pick(f, at, kind, 'last');
if ~isempty(lasta(K.tag.comment))
  comment = tag_string(f, lasta(K.tag.comment));
end
aspect = tag_number(f, lasta(K.tag.aspect_kind), 'aspect kind', []);
nave = tag_number(f, lasta(K.tag.nave), 'number of averages', []);
if isempty(aspect)
  base_fail('badStructure', f.file, 'the evoked set "%s" has no aspect kind', comment);
end
if isempty(nave)
  nave = 1;
end
data = fiff_evoked_data(f, at(f.kind(at) == K.tag.epoch), [info.chs.cal], comment);
sf = info.sfreq;
if ~isempty(first_time) && ~isempty(nsamp)
  times = first_time + (0:nsamp - 1) / sf;
elseif ~isempty(first) && ~isempty(lastsamp)
  nsamp = lastsamp - first + 1;
  times = (first:lastsamp) / sf;
else
  base_fail('badStructure', f.file, 'the evoked set "%s" stores neither its first time nor its first and last samples', ...
            comment);
end
if size(data, 2) ~= nsamp
  base_fail('badStructure', f.file, 'the evoked set "%s" holds %d samples, not the %d its times say', ...
            comment, size(data, 2), nsamp);
end
firstsamp = raw_round_even(times(1) * sf);
ev = struct('comment', comment, 'nave', nave, 'kind', fiff_aspect_name(aspect), ...
            'aspect_kind', aspect, 'first', firstsamp, 'last', numel(times) + firstsamp - 1, ...
            'sfreq', sf, 'times', times, 'data', data, 'baseline', baseline, ...
            'maxshield', maxshield, 'info', info);
end

function data = fiff_evoked_data(f, ep, cal, comment)
% The data of an aspect: one matrix of all channels (nchan x n as stored),
% or one tag a channel (old-pack or plain numbers), scaled by each cal.
K = base_kinds();
nchan = numel(cal);
if numel(ep) == 1 && ~isempty(tag_matrix_type(f.type(ep)))
  [M, dims] = tag_matrix(f, ep);
  if numel(dims) ~= 2
    base_fail('badStructure', f.file, 'the data of the evoked set "%s" are a %d-D matrix', comment, numel(dims));
  end
  if dims(2) == 1 && nchan == 1
    data = M;
  elseif size(M, 2) == nchan
    data = (M .* cal(:).').';  % scaled, then turned round (faster than the other way)
    return;
  else
    data = M.';
  end
elseif numel(ep) == nchan && nchan > 0
  if all(f.type(ep) == K.type.old_pack)
    check_need(f, ep, 8, 'old-pack data');
    n = (f.size(ep) - 8) / 2;
    if any(n ~= n(1)) || n(1) ~= floor(n(1))
      base_fail('badStructure', f.file, 'the old-pack channels of the evoked set "%s" differ in length', comment);
    end
    data = zor_core(10, f.B, f.bpos(ep), cal)';
    return;
  end
  rows = cell(nchan, 1);
  for c = 1:nchan
    rows{c} = tag_value(f, ep(c), []);
  end
  n = cellfun(@numel, rows);
  if any(n ~= n(1))
    base_fail('badStructure', f.file, 'the channels of the evoked set "%s" differ in length', comment);
  end
  data = cat(1, rows{:});
else
  base_fail('badStructure', f.file, 'the evoked set "%s" holds %d data tags for %d channels', ...
            comment, numel(ep), nchan);
end
if size(data, 1) ~= nchan
  base_fail('badStructure', f.file, 'the evoked set "%s" holds %d channels of data for %d channels', ...
            comment, size(data, 1), nchan);
end
data = data .* cal(:);
end

function name = fiff_aspect_name(code)
% MNE's names of the aspect kinds.
names = {100, 'average'; 101, 'standard_error'; 102, 'single_epoch'; 103, 'partial_average'; ...
         104, 'alternating_subaverage'; 105, 'sample_cut_out_by_graph'; ...
         106, 'power_density_spectrum'; 200, 'dipole_amplitude_cuvre'; ...
         1100, 'squid_modulation_lower_bound'; 1101, 'squid_modulation_upper_bound'; ...
         1102, 'squid_gate_setting'};
r = find([names{:, 1}] == code, 1);
name = '';
if ~isempty(r)
  name = names{r, 2};
end
end
