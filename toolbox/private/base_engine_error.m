function base_engine_error(err, file, parts)
% BASE_ENGINE_ERROR  Rethrow an error of the toolbox's engine for FILE.
%   The engine (fiff_engine in this folder) raises zor:<fault> errors whose
%   message starts "fiff_engine: ", then, for a fault in a file, the base
%   name of that file and ": ". They are raised again as the toolbox raises
%   its own, prefixed with the public function called and naming the file
%   once. base_engine_error(err, file, parts), for a call given every file
%   of a split recording (PARTS, a cell of their names, the first first):
%   the part the engine's message names is the one named, and a message
%   that names none is about FILE. A FILE that is not a file name (the
%   message says what it must be) names no file. A toolbox whose engine
%   was never built says what to build. Any other error passes unchanged.
if ~ischar(file) || size(file, 1) ~= 1
  file = '';
end
if nargin < 3
  parts = {file};
end
id = err.identifier;
if any(strcmp(id, {'Octave:undefined-function', 'MATLAB:UndefinedFunction'})) && ...
    ~isempty(strfind(err.message, 'fiff_engine'))
  base_fail('engineMissing', file, ['the toolbox''s native engine (private/fiff_engine) is not built: ' ...
            'build it with scripts/build-octave.sh from the repository for Octave, or with ' ...
            'build_zor_core (matlab/) for MATLAB; installing the Octave package builds it too']);
end
if strncmp(id, 'zor:', 4)
  msg = err.message;
  engine = 'fiff_engine: ';
  if strncmp(msg, engine, numel(engine))
    msg = msg(numel(engine) + 1:end);
  end
  for k = 1:numel(parts)
    [~, base, ext] = fileparts(parts{k});
    head = [base ext ': '];
    if ~isempty(parts{k}) && strncmp(msg, head, numel(head))
      msg = msg(numel(head) + 1:end);
      file = parts{k};
      break;
    end
  end
  base_fail(id(5:end), file, '%s', msg);
end
rethrow(err);
end
