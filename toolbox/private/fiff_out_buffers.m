function w = fiff_out_buffers(w, v, m, kind, type, cls)
% FIFF_OUT_BUFFERS  Append M tags of kind KIND and type TYPE, one a column
%   block of V (the columns of V shared out in M equal blocks), each value
%   stored as class CLS, big-endian: the buffers of a raw recording.
%   In Octave the host's fwrite converts and swaps the values itself,
%   leaving a 16-byte gap before each block, and a second fwrite puts the
%   headers in the gaps: three calls for all M tags. Elsewhere (and when a
%   simulated fault is due, see FIFF_OUT_OPEN) the tags are built as one
%   byte matrix and written with FIFF_OUT_WRITE.
per = numel(v) / m;
width = numel(typecast(zeros(1, 1, cls), 'uint8'));
payload = per * width;
total = m * (16 + payload);
if ~exist('OCTAVE_VERSION', 'builtin') || w.written + total > w.fault
  bytes = reshape(fiff_be_bytes(v, cls), [], m);
  head = reshape(fiff_be_bytes(repmat([kind; type; payload; 0], 1, m), 'int32'), 16, m);
  w = fiff_out_write(w, [head; bytes]);
  return;
end
prec = struct('int16', 'int16', 'int32', 'int32', 'single', 'float32', 'double', 'float64');
start = ftell(w.fid);
if strcmp(cls, 'int16')
  % Whole numbers within int16 (the raw writer has checked them) become
  % int16 by their bits: 1.5 * 2^52 added puts a value in the low bits of
  % the double, whose lowest 16 bits are the value's two's complement. The
  % host's own conversion (rounding, saturating) is twice as slow.
  bits = typecast(v(:) + 6755399441055744, 'int16');
  [~, ~, e] = computer();
  low = 1 + 3 * (e == 'B');     % the lowest 16 bits: first on a little-endian host
  v = bits(low:4:end);
end
count = fwrite(w.fid, v, sprintf('%d*%s', per, prec.(cls)), 16, 'ieee-be');
heads = repmat([kind; type; payload; 0], 1, m);
fseek(w.fid, start, 'bof');
count = count + fwrite(w.fid, heads(:, 1), 'int32', 0, 'ieee-be');
if m > 1
  fseek(w.fid, start + 16, 'bof');   % each later header: past a payload
  count = count + fwrite(w.fid, heads(:, 2:end), '4*int32', payload, 'ieee-be');
end
fseek(w.fid, 0, 'eof');
if count ~= numel(v) + 4 * m || ftell(w.fid) ~= start + total
  fiff_fail('writeFailed', w.file, 'the write stopped after %d of %d bytes (is the disk full?)', ...
            ftell(w.fid), start + total);
end
w.written = w.written + total;
end
