function inv = write_info_inverses(info)
% WRITE_INFO_INVERSES  The inverses of the transforms of INFO that a
%   transformation tag stores beside the matrix, made in the host as MNE
%   makes them (T \ eye(4), the LU solve numpy's inv does, so that they
%   agree to the bit): a struct with dev_head_t, ctf_head_t and dev_ctf_t
%   (4 x 4, or [] where there is no such transform) and hpi, a cell with
%   the inverse of each HPI result's coord_trans. What the engine's info
%   writer (fiff_engine 'info_write') takes; a transform it refuses has
%   no inverse here.
inv = struct('dev_head_t', fiff_inverse(info, 'dev_head_t', false), ...
             'ctf_head_t', fiff_inverse(info, 'ctf_head_t', true), ...
             'dev_ctf_t', fiff_inverse(info, 'dev_ctf_t', true), 'hpi', {{}});
if isfield(info, 'hpi_results') && isstruct(info.hpi_results)
  r = info.hpi_results;
  inv.hpi = cell(1, numel(r));
  for k = 1:numel(r)
    inv.hpi{k} = fiff_inverse(r(k), 'coord_trans', true);
  end
end
end

function Ti = fiff_inverse(s, name, finite)
% The inverse of the transform s.(name), or [] for none; with FINITE, only
% of a finite matrix (the others are refused before they are written).
Ti = [];
if ~isfield(s, name) || ~isstruct(s.(name)) || numel(s.(name)) ~= 1 || ~isfield(s.(name), 'trans')
  return;
end
T = s.(name).trans;
if (isnumeric(T) || islogical(T)) && isreal(T) && isequal(size(T), [4 4]) && (~finite || all(isfinite(T(:))))
  Ti = T \ eye(4);
end
end
