function bads = info_bads(f, parent)
% INFO_BADS  The bad channels named inside block PARENT of F: the name list
%   of the last bad-channel block (kind 359) there, as a 1 x n cell of
%   names. Read by the toolbox's engine (fiff_engine 'info', part 'bads').
try
  bads = fiff_engine('info', f, 'bads', parent);
catch err
  base_engine_error(err, f.file);
end
end
