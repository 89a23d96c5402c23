function bem = zor_read_bem_solution(filename)
% ZOR_READ_BEM_SOLUTION  A BEM solution of a FIFF file.
%   bem = zor_read_bem_solution(filename) reads a -bem-sol.fif file (also
%   gzipped) as mne.read_bem_solution(filename) does, into a struct:
%     surfs        1 x k struct array of the surfaces as ZOR_READ_BEM gives
%                  them, in MNE's order: for three layers the head, the
%                  outer skull, the inner skull (ids 4, 3, 1); one layer the
%                  inner skull. Their normals nn are computed from the
%                  triangles, as MNE computes them on reading a solution
%                  (normals_stored false)
%     solution     the solution matrix (doubles of the stored floats):
%                  nsol x nsol, or for OpenMEEG's solver the packed 1 x
%                  nsol*(nsol+1)/2 row
%     bem_method   2 (linear collocation, the only one MNE reads)
%     solver       'mne' or 'openmeeg'
%     nsol         the solution's size
%     is_sphere    false
%     sigma        1 x k conductivities of the surfaces (S/m)
%     source_mult  1 x k: 2 ./ (sigma + the next outer sigma, 0 outside)
%     field_mult   1 x k: sigma - the next outer sigma
%     gamma        k x k: field_mult(j) / (sigma(i) + the next outer sigma)
%   Errors (identifiers): zor:fileNotFound, zor:notFiff, zor:truncated,
%   zor:badStructure (surfaces that do not fit the solution, an unknown
%   solver or approximation), zor:wrongKind (a file without a BEM solution:
%   BEM surfaces alone, or a file of another kind), zor:badArgument.
%
%   Example:
%     bem = zor_read_bem_solution('sample-5120-5120-5120-bem-sol.fif');
%     size(bem.solution)
%
%   See also ZOR_WRITE_BEM_SOLUTION, ZOR_READ_BEM.

% The engine opens and decodes the file in one call (fiff_engine 'load').
try
  bem = fiff_engine('load', 'bem_solution', filename);
catch err
  base_engine_error(err, filename);
end
end
