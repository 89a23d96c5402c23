function data = raw_segment(raw, start, stop, picks)
% RAW_SEGMENT  Calibrated samples start .. stop-1 (0-based, within the
%   recording) of channels picks.
%   Read by the toolbox's engine (fiff_engine) in one call: it finds the
%   buffers that overlap the range in the segment table (raw.fiff.seg_*),
%   reads runs of them that lie back to back in a part with one positioned
%   read each (on several threads for a large read), and writes each value
%   times range * cal of its channel straight into the result: the stored
%   value widened to double, times the double product range * cal, as MNE's
%   get_data computes it. Skipped samples read as zeros; a read of samples
%   that a buffer cut by the end of the file no longer holds is an error
%   (zor:truncated).
t = raw.fiff;
try
  data = fiff_engine('read', t.engine{:}, picks, t.cals(picks), start, stop, t.sources{:});
catch err
  base_engine_error(err, raw.files{1}, raw.files);
end
end
