function w = write_buffers(w, v, len, cals, fm, names, first)
% WRITE_BUFFERS  Append the data buffers of the samples V (nchan x n
%   doubles in SI units) to the file being written (see WRITE_OPEN): V
%   cut into buffers of LEN samples (the last one shorter when LEN does not
%   divide n), each value divided by its entry of CALS (cal * range) and
%   stored as the raw format FM says (WRITE_RAW_FORMAT; the integer formats
%   store the quotient truncated toward zero, as MNE stores it). The
%   toolbox's engine builds the tags in one native pass; they are written
%   with one fwrite.
%   A quotient an integer format cannot hold (one not strictly between
%   lim(1) - 1 and lim(2) + 1, or not a number) is the error zor:outOfRange
%   naming its channel (from NAMES) and its sample (FIRST for the first
%   column of V), raised before any byte of V is written.
try
  [bytes, bad] = fiff_engine('encode', v, cals, fm.type, len);
catch err
  base_engine_error(err, w.file);
end
if bad > 0
  [c, s] = ind2sub(size(v), bad);
  q = v(c, s) / cals(c);
  base_fail('outOfRange', w.file, ['channel %s, sample %d: the value %g (%g in units of cal * range) ' ...
            'does not fit the format ''%s'''], names{c}, first + s - 1, q * cals(c), q, fm.name);
end
w = write_bytes(w, bytes);
end
