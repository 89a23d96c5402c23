function raw = raw_correct(raw, o)
% RAW_CORRECT  The corrections of zor_raw_open's options O on an opened
%   recording: O.grade (the CTF compensation grade to read at, [] for the
%   stored one) as MNE's raw.apply_gradient_compensation(grade), then O.proj
%   (true: the projectors applied) as MNE's raw.apply_proj(). The samples
%   are not touched here: the correction becomes one matrix I + A * B
%   (CORR_MIX) that the engine applies to the samples as it reads them
%   (raw.fiff.mix, also at the head of raw.fiff.engine, so that every read
%   passes it). The info changes as MNE changes it: the MEG channels' coil
%   types carry the new grade in their upper 16 bits (info.comps stays as
%   it is), and the projectors are marked active once they apply. As in MNE,
%   projectors that are all active already, or that touch no good channel,
%   change nothing; a new grade of a recording whose projectors are all
%   active (applied before the grade could change) is zor:badGrade.
info = raw.info;
file = raw.files{1};
MEG = 1;
comp = [];
if ~isempty(o.grade)
  now = corr_grade(info, file);
  if o.grade ~= now
    if ~isempty(info.projs) && all([info.projs.active])
      % Projected data cannot be compensated any more (MNE refuses it too).
      base_fail('badGrade', file, ['the projectors of the file are all active (applied): the compensation ' ...
                'grade (%d) cannot change after them'], now);
    end
    comp = corr_compensator(info, now, o.grade, file);
    meg = find([info.chs.kind] == MEG);
    for c = meg
      info.chs(c).coil_type = info.chs(c).coil_type + (o.grade - now) * 65536;
    end
  end
end
U = [];
if o.proj && ~isempty(info.projs) && ~all([info.projs.active])
  U = corr_projector(info, file);
  if ~isempty(U)
    [info.projs.active] = deal(true);
  end
end
mix = corr_mix(comp, U, raw.fiff.cals);
raw.info = info;
if ~isempty(mix)
  raw.fiff.mix = mix;
  raw.fiff.engine = [{mix}, raw.fiff.engine];
end
end
