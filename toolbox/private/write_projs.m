function bytes = write_projs(projs, ch_names, cut)
% WRITE_PROJS  The projector block of PROJS (the struct array the
%   readers return) as bytes (a uint8 row), as MNE writes it, built by the
%   engine in one call (fiff_engine 'projs'). Column names that are
%   channels of the info (CH_NAMES) are stored under their stored forms
%   (CUT, see WRITE_SHORT_NAMES); pass empty lists for a file of its own.
%   The projectors have passed WRITE_CHECK_PROJS.
bytes = fiff_engine('projs', projs, ch_names, cut, 'info.projs', '').';
end
