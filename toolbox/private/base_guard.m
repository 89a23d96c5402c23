function base_guard(err, file)
% BASE_GUARD  Rethrow an error caught at the top of a toolbox function.
%   Errors of the toolbox (zor:...) pass unchanged. An error of the module
%   (zor_core:...) means a tag whose contents the module could not decode:
%   it becomes zor:badStructure naming the file, so callers see one family
%   of identifiers. Anything else (out of memory, an interrupt) passes too.
if strncmp(err.identifier, 'zor_core:', 9)
  base_fail('badStructure', file, 'a tag cannot be decoded (%s)', err.message);
end
rethrow(err);
end
