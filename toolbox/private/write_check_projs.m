function write_check_projs(projs, file, what)
% WRITE_CHECK_PROJS  Refuse projectors that cannot be written
%   (zor:badArgument naming the field WHAT(k).field): the engine's checks
%   of its projector block (fiff_engine 'projs'), the block itself unused.
try
  fiff_engine('projs', projs, {}, {}, what, file);
catch err
  base_engine_error(err, file);
end
end
