function [left, right] = zor_read_morph_map(filename, subject_from, subject_to)
% ZOR_READ_MORPH_MAP  The morph maps of a FIFF morph-map file.
%   [left, right] = zor_read_morph_map(filename, subject_from, subject_to)
%   reads the maps from SUBJECT_FROM to SUBJECT_TO of a morph-map file
%   (morph-maps/<from>-<to>-morph.fif, or <to>-<from>-morph.fif, which MNE
%   writes holding both directions), as mne.read_morph_map(subject_from,
%   subject_to) gives them from that file: sparse double matrices, one row
%   a vertex of SUBJECT_TO's hemisphere, one column a vertex of
%   SUBJECT_FROM's, for the left and the right hemisphere. Of several maps
%   of the same subjects and hemisphere the last in the file counts, as in
%   MNE.
%   Errors (identifiers): zor:fileNotFound, zor:notFiff, zor:truncated,
%   zor:badStructure, zor:wrongKind (a file without morph maps),
%   zor:badArgument (subject names that are not text, or a file without
%   both maps between these subjects).
%
%   Example:
%     [L, R] = zor_read_morph_map('morph-maps/sample-fsaverage-morph.fif', 'sample', 'fsaverage');
%     stc_fs_lh = L * stc_lh;
%
%   See also ZOR_READ_SOURCE_SPACES.
if nargin < 3
  base_fail('badArgument', '', 'call as zor_read_morph_map(filename, subject_from, subject_to)');
end
if ~ischar(subject_from) || size(subject_from, 1) > 1 || ~ischar(subject_to) || size(subject_to, 1) > 1
  base_fail('badArgument', '', 'the subject names must be char rows');
end
% The engine decodes every map of the file (fiff_engine 'load'); the pair
% is picked here by the names.
try
  maps = fiff_engine('load', 'morph_map', filename);
catch err
  base_engine_error(err, filename);
end
LEFT = 101;    % the hemispheres' codes
RIGHT = 102;
left = [];
right = [];
for k = 1:numel(maps)
  if strcmp(maps(k).from, subject_from) && strcmp(maps(k).to, subject_to)
    if maps(k).hemi == LEFT
      left = maps(k).map;
    elseif maps(k).hemi == RIGHT
      right = maps(k).map;
    end
  end
end
if isempty(left) || isempty(right)
  base_fail('badArgument', filename, 'the file does not hold both hemispheres'' maps from ''%s'' to ''%s''', ...
            subject_from, subject_to);
end
end
