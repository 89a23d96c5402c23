function base_engine_warn(w, file)
% BASE_ENGINE_WARN  Issue the warnings a native reader of the toolbox's
%   engine returned for FILE (fiff_engine 'load'): W is an n x 2 cell of
%   identifiers (zor:<id>) and texts, each issued as the toolbox issues its
%   own (base_warn: prefixed with the public function called and the file).
for k = 1:size(w, 1)
  base_warn(w{k, 1}(5:end), file, '%s', w{k, 2});
end
end
