function [chs, mapping] = info_chs(f, mi, recs)
% INFO_CHS  The channels of block mi of F, from channel-record tags recs.
%   A record is 96 bytes: scan and logical number, kind (int32), range and
%   cal (float), coil type (int32), location (12 floats), unit and unit
%   multiplier (int32), and a 16-byte name ending at its first zero byte (a
%   name with no zero byte reads empty, as in MNE). The coordinate frame
%   follows from the kind. Names longer than 15 characters are stored cut,
%   with the whole name (and any other field) in one extended channel block
%   per channel inside mi, in channel order; mapping (2 x n cell, cut name
%   over whole name) maps names in other lists back. Decoded by the
%   toolbox's engine (fiff_engine 'info', part 'chs').
try
  [chs, mapping] = fiff_engine('info', f, 'chs', mi, recs);
catch err
  base_engine_error(err, f.file);
end
end
