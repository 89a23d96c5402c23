function g = corr_grade(info, file)
% CORR_GRADE  The CTF compensation grade of the data: the upper 16 bits of
%   the coil type of the MEG channels (kind 1), as MNE's get_current_comp
%   reads it (0 without MEG channels). Channels that disagree are
%   zor:badStructure.
MEG = 1;
meg = [info.chs.kind] == MEG;
grades = floor([info.chs(meg).coil_type] / 65536);
if isempty(grades)
  g = 0;
  return;
end
g = grades(1);
if any(grades ~= g)
  base_fail('badStructure', file, 'the MEG channels are not all at one compensation grade (%s)', ...
            mat2str(unique(grades)));
end
end
