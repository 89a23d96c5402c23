function bytes = write_projs(projs, ch_names, cut)
% WRITE_PROJS  The projector block of PROJS (the struct array the
%   readers return) as bytes (a uint8 row), as MNE writes it, built by the
%   engine in one call from WRITE_PROJ_TAGS's list (which see for CH_NAMES
%   and CUT).
[kinds, types, counts, values] = write_proj_tags(projs, ch_names, cut);
bytes = fiff_engine('tags', kinds, types, counts, values).';
end
