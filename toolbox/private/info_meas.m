function [info, mi] = info_meas(f, clean_bads)
% INFO_MEAS  The measurement info of F, as mne.io.read_info reads it.
%   The file must hold exactly one measurement block with exactly one
%   measurement-info block inside. mi is that info block. Every part MNE
%   reads is there (see zor_read_info for the fields); a part the file does
%   not hold is empty ('' for text, [] for a number or a struct, a 0 x 0
%   struct array for a list), or the value MNE computes or defaults.
%   With clean_bads true bad channels that are not channels of the file are
%   dropped, as MNE does when it reads raw, evoked and epochs files.
if nargin < 2
  clean_bads = false;
end
K = base_kinds();
T = K.tag;
[mi, tags, meas] = info_block(f);
k = f.kind(tags);
% The last tag of one kind (tree_pick's rule 'last', without a call to it:
% the info's fields take this a dozen times).
one = @(kind) tags(find(k == kind, 1, 'last'));
nchan = tag_value(f, one(T.nchan), []);
sfreq = tag_value(f, one(T.sfreq), []);
if isempty(nchan) || isempty(sfreq)
  base_fail('badStructure', f.file, 'the measurement info lacks the number of channels or the sampling rate');
end
info.nchan = nchan(1);
info.sfreq = sfreq(1);
info.highpass = [tag_value(f, one(T.highpass), NaN) NaN];   % NaN also for an empty tag
info.highpass = info.highpass(1);
if isnan(info.highpass)
  info.highpass = 0;
end
info.lowpass = [tag_value(f, one(T.lowpass), NaN) NaN];
info.lowpass = info.lowpass(1);
if isnan(info.lowpass)
  info.lowpass = info.sfreq / 2;
end
ids = fiff_ids(f, meas, mi, tags);
info.meas_date = fiff_meas_date(f, one(T.meas_date), ids.meas_id);
info.description = tag_string(f, one(T.comment));
info.experimenter = tag_string(f, one(T.experimenter));
info.line_freq = fiff_scalar(f, one(T.line_freq));
[chs, mapping] = info_chs(f, mi, tags(k == T.ch_info));
if numel(chs) ~= info.nchan
  base_fail('badStructure', f.file, 'the measurement info holds %d channel records for %d channels', ...
            numel(chs), info.nchan);
end
info.ch_names = {chs.ch_name};
info.bads = info_rename(info_bads(f, mi), mapping);
if clean_bads && ~isempty(info.bads)
  info.bads = info.bads(ismember(info.bads, info.ch_names));
end
info.chs = chs;
info.dig = fiff_dig(f, mi);
t = fiff_transforms(f, mi, tags(k == T.coord_trans));
info.dev_head_t = t.dev_head_t;
info.projs = info_projs(f, mi, mapping);
info.ctf_head_t = t.ctf_head_t;
info.dev_ctf_t = t.dev_ctf_t;
info.comps = info_comps(f, mi, chs, mapping);
[info.hpi_results, info.hpi_meas, info.hpi_subsystem] = info_hpi(f, mi);
info.proc_history = info_proc_history(f);
recs = fiff_records(f, mi, [K.block.subject K.block.device K.block.helium], { ...
  {T.subj_id, 'id', 'scalar'; T.subj_his_id, 'his_id', 'value'; T.subj_last_name, 'last_name', 'value'; ...
   T.subj_first_name, 'first_name', 'value'; T.subj_middle_name, 'middle_name', 'value'; ...
   T.subj_birth_day, 'birthday', 'value'; T.subj_sex, 'sex', 'scalar'; T.subj_hand, 'hand', 'scalar'; ...
   T.subj_weight, 'weight', 'scalar'; T.subj_height, 'height', 'scalar'}, ...
  {T.device_type, 'type', 'value'; T.device_model, 'model', 'value'; T.device_serial, 'serial', 'value'; ...
   T.device_site, 'site', 'value'}, ...
  {T.he_level_raw, 'he_level_raw', 'scalar'; T.helium_level, 'helium_level', 'scalar'; ...
   T.orig_file_guid, 'orig_file_guid', 'value'; T.meas_date, 'meas_date', 'value'}});
info.subject_info = recs{1};
info.device_info = recs{2};
info.helium_info = recs{3};
info.proj_id = tag_by_type(f, one(T.proj_id));
info.proj_name = tag_string(f, one(T.proj_name));
info.meas_id = ids.meas_id;
info.file_id = ids.file_id;
info.utc_offset = tag_string(f, one(T.utc_offset));
% MNE before 0.11 stored the custom-reference flag under kind 236 (the
% HPI coil frequency's number, never used in the info block itself).
custom = tree_pick(f, tags, [T.mne_custom_ref T.hpi_coil_freq], 'last');
info.custom_ref_applied = fiff_scalar(f, custom);
if isempty(info.custom_ref_applied)
  info.custom_ref_applied = 0;
end
info.events = info_list(f, tree_blocks(f, K.block.events, mi), ...
                             {T.event_channels, 'channels', 'value'; T.event_list, 'list', 'value'});
acq = tree_blocks(f, K.block.dacq_pars, mi);
info.acq_pars = '';
info.acq_stim = '';
if numel(acq) == 1
  at = tree_in(f, acq);
  info.acq_pars = tag_string(f, tree_pick(f, at, T.dacq_pars, 'last'));
  info.acq_stim = tag_string(f, tree_pick(f, at, T.dacq_stim, 'last'));
end
info.gantry_angle = fiff_scalar(f, one(T.gantry_angle));
info.xplotter_layout = tag_string(f, one(T.xplotter_layout));
info.kit_system_id = fiff_scalar(f, one(T.mne_kit_system_id));
end

function v = fiff_scalar(f, i)
% The first number of tag i, or [] without the tag.
v = tag_value(f, i, []);
if ~isempty(v)
  v = v(1);
end
end

function recs = fiff_records(f, mi, kinds, tables)
% For each of KINDS the fields of the one block of that kind inside mi by
% its table, or [] unless there is exactly one: all records read in one
% pass of info_fields.
b = tree_blocks(f, kinds, mi);
ng = numel(kinds);
lists = cell(1, ng);
one = false(1, ng);
for g = 1:ng
  bg = b(f.blk.kind(b) == kinds(g));
  one(g) = numel(bg) == 1;
  lists{g} = bg(one(g));
end
recs = cell(1, ng);
if any(one)
  [s, ~] = info_fields(f, lists(one), tables(one));
  recs(one) = s;
end
end

function ids = fiff_ids(f, meas, mi, mi_tags)
% The file id (the last file-id tag at the top level) and the measurement
% id: the info block's parent id, else its own id, else the measurement
% block's own id or parent id, else the file id. Of each kind in a block
% the last tag counts; a tag too short for an id is passed over. mi_tags
% are the tags the info block holds itself.
% Each id is the last tag of its kind among the tags (whatever its stored
% type, as older files may give it), found first and decoded once.
K = base_kinds();
ids.file_id = fiff_id(f, fiff_last_id(f, tree_in(f, 0), K.tag.file_id));
i = fiff_last_id(f, mi_tags, K.tag.parent_block_id);
if isempty(i)
  i = fiff_last_id(f, mi_tags, K.tag.block_id);
end
if isempty(i)
  meas_tags = tree_in(f, meas);     % the measurement block's tags, only when needed
  i = fiff_last_id(f, meas_tags, K.tag.block_id);
  if isempty(i)
    i = fiff_last_id(f, meas_tags, K.tag.parent_block_id);
  end
end
ids.meas_id = ids.file_id;
if ~isempty(i)
  ids.meas_id = fiff_id(f, i);
end
end

function i = fiff_last_id(f, tags, kind)
% The last tag of KIND among TAGS long enough for an id, or [].
i = tags(find(f.kind(tags) == kind & f.size(tags) >= 20, 1, 'last'));
end

function id = fiff_id(f, i)
% Tag i read as an id, or [] for no tag.
id = [];
if ~isempty(i)
  id = tag_id(f, i);
end
end

function d = fiff_meas_date(f, datetag, meas_id)
% The measurement date; without a date tag MNE takes the time of the
% measurement id. (0, 2^31 - 1) is the stored form of "no date".
v = [];
if ~isempty(datetag)
  v = tag_value(f, datetag, []);
  if numel(v) == 1
    v = [v 0];
  end
elseif ~isempty(meas_id)
  v = [meas_id.secs meas_id.usecs];
end
if numel(v) < 2 || isequal(v(1:2), [0 2^31 - 1])
  d = [];
else
  d = v(1:2);
end
end

function dig = fiff_dig(f, mi)
% Digitized points of the one Isotrak block; their frame is the block's
% coordinate-frame tag, else head coordinates.
K = base_kinds();
dig = tag_dig_points(f, [], K.coord.head);
iso = tree_blocks(f, K.block.isotrak, mi);
if numel(iso) ~= 1
  return;
end
tags = tree_in(f, iso);
frame = fiff_scalar(f, tree_pick(f, tags, K.tag.mne_coord_frame, 'last'));
if isempty(frame)
  frame = K.coord.head;
end
dig = tag_dig_points(f, tags(f.kind(tags) == K.tag.dig_point), frame);
end

function t = fiff_transforms(f, mi, trans)
% The transforms of the info block's transform tags (the last of each pair
% of frames counts): device to head (or head to device, inverted), CTF head
% to head and CTF device to CTF head. Device to head and CTF head to head
% missing there are taken from the first such transforms of the one HPI
% result block. CTF device to CTF head missing but the other two present is
% computed from them.
K = base_kinds();
C = K.coord;
t = struct('dev_head_t', [], 'ctf_head_t', [], 'dev_ctf_t', []);
for i = trans
  c = tag_trans(f, i);
  if c.from == C.device && c.to == C.head
    t.dev_head_t = c;
  elseif c.from == C.head && c.to == C.device
    t.dev_head_t = struct('from', C.device, 'to', C.head, 'trans', fiff_inv(c.trans));
  elseif c.from == C.ctf_head && c.to == C.head
    t.ctf_head_t = c;
  elseif c.from == C.ctf_device && c.to == C.ctf_head
    t.dev_ctf_t = c;
  end
end
if isempty(t.dev_head_t) || isempty(t.ctf_head_t)
  hpi = tree_blocks(f, K.block.hpi_result, mi);
  if numel(hpi) == 1
    for i = tree_in(f, hpi, K.tag.coord_trans)
      c = tag_trans(f, i);
      if c.from == C.device && c.to == C.head && isempty(t.dev_head_t)
        t.dev_head_t = c;
      elseif c.from == C.ctf_head && c.to == C.head && isempty(t.ctf_head_t)
        t.ctf_head_t = c;
      end
    end
  end
end
if ~isempty(t.dev_head_t) && ~isempty(t.ctf_head_t) && isempty(t.dev_ctf_t)
  t.dev_ctf_t = struct('from', C.device, 'to', C.ctf_head, ...
                       'trans', fiff_inv(t.ctf_head_t.trans) * t.dev_head_t.trans);
end
end

function Ti = fiff_inv(T)
% The inverse as MNE computes it (an LU solve against the identity), so
% that the values agree to the last bit.
Ti = T \ eye(size(T, 1));
end
