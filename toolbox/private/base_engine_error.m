function base_engine_error(err, file)
% BASE_ENGINE_ERROR  Rethrow an error of the toolbox's engine for FILE.
%   The engine (fiff_engine in this folder) raises zor:<fault> errors whose
%   message starts "fiff_engine: <file name>: "; they are raised again as
%   the toolbox raises its own, prefixed with the public function called
%   (and the file, unless FILE is not a file name at all).
%   A toolbox whose engine was never built says what to build. Any other
%   error passes unchanged.
if ~ischar(file) || size(file, 1) ~= 1
  file = '';                    % a bad file name: the message says what it must be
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
  [~, base, ext] = fileparts(file);
  head = ['fiff_engine: ' base ext ': '];
  if strncmp(msg, head, numel(head))
    msg = msg(numel(head) + 1:end);
  elseif strncmp(msg, 'fiff_engine: ', 13)
    msg = msg(14:end);
  end
  base_fail(id(5:end), file, '%s', msg);
end
rethrow(err);
end
