function base_engine_error(err, files)
% BASE_ENGINE_ERROR  Rethrow an error of the toolbox's engine for FILES.
%   The engine (fiff_engine in this folder) raises zor:<fault> errors whose
%   message starts "fiff_engine: ", then, for a fault in a file, the base
%   name of that file and ": ". They are raised again as the toolbox raises
%   its own, prefixed with the public function called and naming the file
%   once: FILES is the file name, or a cell of the names of every file the
%   engine was given (the parts of a split recording, the first first);
%   the file the engine's message names is the one named, and a message
%   that names none is about the first. A toolbox whose engine was never
%   built says what to build. Any other error passes unchanged.
if ischar(files)
  files = {files};
end
id = err.identifier;
if any(strcmp(id, {'Octave:undefined-function', 'MATLAB:UndefinedFunction'})) && ...
    ~isempty(strfind(err.message, 'fiff_engine'))
  base_fail('engineMissing', files{1}, ['the toolbox''s native engine (private/fiff_engine) is not built: ' ...
            'build it with scripts/build-octave.sh from the repository for Octave, or with ' ...
            'build_zor_core (matlab/) for MATLAB; installing the Octave package builds it too']);
end
if strncmp(id, 'zor:', 4)
  msg = err.message;
  engine = 'fiff_engine: ';
  if strncmp(msg, engine, numel(engine))
    msg = msg(numel(engine) + 1:end);
  end
  file = files{1};
  for k = 1:numel(files)
    [~, base, ext] = fileparts(files{k});
    head = [base ext ': '];
    if strncmp(msg, head, numel(head))
      msg = msg(numel(head) + 1:end);
      file = files{k};
      break;
    end
  end
  base_fail(id(5:end), file, '%s', msg);
end
rethrow(err);
end
