function bytes = write_annotations(a, orig_time, file)
% WRITE_ANNOTATIONS  The annotation block of A (onset, duration,
%   description and, where given, ch_names, as zor_raw_open returns them;
%   onsets as stored) as MNE writes it in a raw file, made by the engine
%   (fiff_engine 'annotations', engine/zor_write_kinds.h): onsets and ends
%   as floats, the descriptions as one colon-separated list with their own
%   colons as {COLON}, the time origin ORIG_TIME ([seconds microseconds],
%   [] for none) as doubles, and the channel names (where not all empty)
%   as the JSON list of lists MNE stores. Annotations that cannot be
%   written are zor:badArgument for FILE, naming the field. No annotations
%   give no block (empty bytes), as a row.
try
  bytes = fiff_engine('annotations', a, double(orig_time), file).';
catch err
  base_engine_error(err, file);
end
end
