function zor_write_inverse(filename, inv, varargin)
% ZOR_WRITE_INVERSE  Write an inverse operator as a FIFF file.
%   zor_write_inverse(filename, inv, ...) writes INV, as zor_read_inverse
%   or zor_make_inverse return it, as mne.minimum_norm.write_inverse_operator
%   writes a -inv.fif file, so that read_inverse_operator reads it back as
%   it reads MNE's own writing of the same operator:
%     - the parent measurement block (inv.info: meas_file, meas_id,
%       dev_head_t or else ctf_head_t, every channel of info.chs, bads),
%       the parent MRI block (info.mri_file, inv.mri_head_t), the
%       projectors inv.projs and the source spaces inv.src, in the frame
%       they are in (the operator's), as zor_write_source_spaces writes
%       them;
%     - the operator: methods, coord_frame, units (when not empty),
%       source_ori, nsource, nchan, source_nn and sing (as floats), the
%       noise covariance (its lower triangle, its eigenvectors as floats
%       and eigenvalues, its projectors and bad channels), the source
%       covariance, the depth, orientation and fMRI priors that are not
%       [] (diagonal ones as their diagonals), the eigenfields, and the
%       eigenleads (as floats, stored transposed, weighted or not as
%       eigen_leads_weighted says), a large one written a slice at a time.
%   Values stored as floats are rounded to single precision, as MNE
%   stores them: a made operator read back differs from the one in the
%   host by that rounding.
%   Options: 'overwrite' (false). A .gz name is written gzipped; the file
%   appears under its name only when complete.
%   Option 'sync' (true): the file is synced to the disk before it takes
%   its name, and the folder after, so that a power loss leaves the old
%   file or the new one, whole; false skips the syncs (for scratch files).
%   Errors: zor:badArgument (naming the field), zor:fileExists,
%   zor:writeFailed.
%
%   Example:
%     inv = zor_make_inverse(info, fwd, cov);
%     zor_write_inverse('sample-meg-eeg-inv.fif', inv);
%
%   See also ZOR_READ_INVERSE, ZOR_MAKE_INVERSE, ZOR_WRITE_FORWARD.
if nargin < 2
  base_fail('badArgument', '', 'call as zor_write_inverse(filename, inv, ...)');
end
write_open(filename, true, 'name');
o = write_opts(filename, struct('overwrite', false), varargin);
need = {'methods', 'source_ori', 'nsource', 'nchan', 'coord_frame', 'source_nn', 'sing', 'eigen_leads', ...
        'eigen_leads_weighted', 'eigen_fields', 'noise_cov', 'source_cov', 'orient_prior', 'depth_prior', ...
        'fmri_prior', 'src', 'mri_head_t', 'info', 'projs', 'units'};
if ~isstruct(inv) || numel(inv) ~= 1 || ~all(isfield(inv, need))
  base_fail('badArgument', filename, 'inv must be a struct as zor_read_inverse returns it (%s)', strjoin(need, ', '));
end
K = base_kinds();
unit = iw_check(inv, filename, K);
blocks = write_source_space_blocks(inv.src, filename, 'inv.src');
write_check_projs(inv.projs, filename, 'inv.projs');
int = K.type.int;
str = K.type.string;
floatm = bitor(K.type.matrix, K.type.float);
mri = write_block(K.block.mne_parent_mri_file, ...
                  [write_tag(K.tag.mne_file_name, str, write_field(inv.info, 'mri_file', '')), ...
                   write_tag(K.tag.coord_trans, K.type.coord_trans_struct, inv.mri_head_t)]);
head = [write_tag(K.tag.block_start, int, K.block.mne), write_parent_meas(inv.info, filename, 'inv.info'), mri, ...
        write_projs(inv.projs, {}, {})];
% The cov kinds of MNE's covariance blocks.
NOISE_COV = 1;      % FIFFV_MNE_NOISE_COV
SOURCE_COV = 2;     % FIFFV_MNE_SOURCE_COV
FMRI_PRIOR = 3;     % FIFFV_MNE_FMRI_PRIOR_COV
DEPTH_PRIOR = 5;    % FIFFV_MNE_DEPTH_PRIOR_COV
ORIENT_PRIOR = 6;   % FIFFV_MNE_ORIENT_PRIOR_COV
op = [write_tag(K.tag.block_start, int, K.block.mne_inverse_solution), ...
      write_tag(K.tag.mne_included_methods, int, inv.methods), ...
      write_tag(K.tag.mne_coord_frame, int, inv.coord_frame)];
if ~isempty(unit)
  op = [op, write_tag(K.tag.mne_inverse_source_unit, int, unit)];
end
op = [op, write_tag(K.tag.mne_source_orientation, int, inv.source_ori), ...
      write_tag(K.tag.mne_source_space_npoints, int, inv.nsource), ...
      write_tag(K.tag.nchan, int, inv.nchan), ...
      write_tag(K.tag.mne_inverse_source_orientations, floatm, double(inv.source_nn)), ...
      write_tag(K.tag.mne_inverse_sing, K.type.float, double(inv.sing(:)).'), ...
      iw_cov(inv.noise_cov, NOISE_COV, K), iw_cov(inv.source_cov, SOURCE_COV, K)];
for p = {{inv.depth_prior, DEPTH_PRIOR}, {inv.orient_prior, ORIENT_PRIOR}, {inv.fmri_prior, FMRI_PRIOR}}
  if ~isempty(p{1}{1})
    op = [op, iw_cov(p{1}{1}, p{1}{2}, K)]; %#ok<AGROW>
  end
end
ef = inv.eigen_fields;
fields = write_named_matrix(K.tag.mne_inverse_fields, double(ef.data).', 1:size(ef.data, 2), ...
                            iw_names(ef.row_names, ef.col_names, K));
el = inv.eigen_leads;
kind = K.tag.mne_inverse_leads;
if inv.eigen_leads_weighted
  kind = K.tag.mne_inverse_leads_weighted;
end
% The eigenleads are stored transposed (a row a singular value), their
% names swapped with them.
leads = write_named_matrix(kind, el.data, 1:size(el.data, 1), iw_names(el.col_names, el.row_names, K));
pieces = [{head}, blocks, {op}, fields, leads, ...
          {[write_tag(K.tag.block_end, int, K.block.mne_inverse_solution), ...
            write_tag(K.tag.block_end, int, K.block.mne)]}];
write_small_file(filename, o, pieces);
end

function unit = iw_check(inv, file, K)
% Every field the writing reads, checked before any byte is written.
whole = @(v) isnumeric(v) && isreal(v) && isscalar(v) && isfinite(v) && v == round(v);
for f = {'methods', 'source_ori', 'nsource', 'nchan', 'coord_frame'}
  if ~whole(inv.(f{1}))
    base_fail('badArgument', file, 'inv.%s must be a whole number', f{1});
  end
end
if ~any(inv.methods == [1 2 3])
  base_fail('badArgument', file, 'inv.methods must be 1 (MEG), 2 (EEG) or 3 (both)');
end
if ~any(inv.source_ori == [1 2])
  base_fail('badArgument', file, 'inv.source_ori must be 1 (fixed) or 2 (free)');
end
if ~any(inv.coord_frame == [K.coord.head K.coord.mri])
  base_fail('badArgument', file, 'inv.coord_frame must be %d (head) or %d (MRI)', K.coord.head, K.coord.mri);
end
nsrc = double(inv.nsource);
ncomp = nsrc * (1 + 2 * (inv.source_ori == 2));
iw_real(inv.source_nn, [ncomp 3], file, 'inv.source_nn');
k = numel(inv.sing);
if ~(isnumeric(inv.sing) && isreal(inv.sing) && isvector(inv.sing) && all(isfinite(inv.sing(:))))
  base_fail('badArgument', file, 'inv.sing must be a real vector');
end
if ~(islogical(inv.eigen_leads_weighted) || isnumeric(inv.eigen_leads_weighted)) || ...
    ~isscalar(inv.eigen_leads_weighted)
  base_fail('badArgument', file, 'inv.eigen_leads_weighted must be true or false');
end
nc = inv.noise_cov;
iw_check_cov(nc, file, 'inv.noise_cov');
nch = numel(nc.names);
iw_named(inv.eigen_fields, [k nch], file, 'inv.eigen_fields');
iw_named(inv.eigen_leads, [ncomp k], file, 'inv.eigen_leads');
iw_check_cov(inv.source_cov, file, 'inv.source_cov');
if inv.source_cov.dim ~= ncomp
  base_fail('badArgument', file, 'inv.source_cov must be of the %d source components', ncomp);
end
for f = {'depth_prior', 'orient_prior', 'fmri_prior'}
  if ~isempty(inv.(f{1}))
    iw_check_cov(inv.(f{1}), file, ['inv.' f{1}]);
  end
end
t = inv.mri_head_t;
if ~isstruct(t) || ~all(isfield(t, {'from', 'to', 'trans'})) || ~isequal(size(t.trans), [4 4])
  base_fail('badArgument', file, 'inv.mri_head_t must be a transform (struct from, to, trans)');
end
info = inv.info;
if ~isstruct(info) || ~all(isfield(info, {'ch_names', 'chs'})) || numel(info.chs) ~= numel(info.ch_names)
  base_fail('badArgument', file, 'inv.info must be the operator''s light info (ch_names and chs)');
end
if isempty(write_field(info, 'dev_head_t', [])) && isempty(write_field(info, 'ctf_head_t', []))
  base_fail('badArgument', file, 'inv.info needs dev_head_t or ctf_head_t (MNE''s writer needs one)');
end
units = {'Am', 'Am/m^2', 'Am/m^3'};
CODES = [202 203 204];   % FIFF_UNIT_AM, FIFF_UNIT_AM_M2, FIFF_UNIT_AM_M3
unit = [];
if ~isempty(inv.units)
  at = find(strcmp(inv.units, units));
  if ~ischar(inv.units) || isempty(at)
    base_fail('badArgument', file, 'inv.units must be ''Am'', ''Am/m^2'', ''Am/m^3'' or []');
  end
  unit = CODES(at);
end
end

function iw_real(v, sz, file, what)
if ~(isnumeric(v) && isreal(v) && isequal(size(v), sz) && all(isfinite(v(:))))
  base_fail('badArgument', file, '%s must be a finite real %d x %d matrix', what, sz(1), sz(2));
end
end

function iw_named(m, sz, file, what)
if ~isstruct(m) || ~all(isfield(m, {'data', 'row_names', 'col_names'}))
  base_fail('badArgument', file, '%s must be a named matrix (data, row_names, col_names)', what);
end
iw_real(m.data, sz, file, [what '.data']);
for f = {'row_names', 'col_names'}
  n = m.(f{1});
  if ~isempty(n) && ~(iscellstr(n) && numel(n) == sz(1 + strcmp(f{1}, 'col_names')))
    base_fail('badArgument', file, '%s.%s must be empty or one name a %s', what, f{1}, strrep(f{1}, '_names', ''));
  end
end
end

function iw_check_cov(c, file, what)
need = {'data', 'names', 'nfree', 'bads', 'projs', 'is_diag', 'dim', 'eig', 'eigvec'};
if ~isstruct(c) || numel(c) ~= 1 || ~all(isfield(c, need))
  base_fail('badArgument', file, '%s must be a covariance as zor_read_inverse gives it (%s)', what, strjoin(need, ', '));
end
n = double(c.dim);
if ~(isnumeric(c.data) && isreal(c.data) && isequal(size(c.data), [n n]))
  base_fail('badArgument', file, '%s.data must be a real %d x %d matrix (dim)', what, n, n);
end
if c.is_diag && nnz(c.data - diag(diag(c.data))) > 0
  base_fail('badArgument', file, '%s.data must be diagonal (is_diag)', what);
end
if ~isempty(c.names) && ~(iscellstr(c.names) && numel(c.names) == n)
  base_fail('badArgument', file, '%s.names must be empty or %d names', what, n);
end
if ~isempty(c.eig) && ~(numel(c.eig) == n && isequal(size(c.eigvec), [n n]))
  base_fail('badArgument', file, '%s.eig and eigvec must be of its %d channels', what, n);
end
if ~isempty(c.projs)
  write_check_projs(c.projs, file, [what '.projs']);
end
end

function b = iw_names(rows, cols, K)
% The name tags of a named matrix: row names, then column names.
b = zeros(1, 0, 'uint8');
if ~isempty(rows)
  b = [b, write_tag(K.tag.mne_row_names, K.type.string, write_names(rows))];
end
if ~isempty(cols)
  b = [b, write_tag(K.tag.mne_col_names, K.type.string, write_names(cols))];
end
end

function b = iw_cov(c, kind, K)
% A covariance block as MNE's _write_cov writes it.
int = K.type.int;
dbl = K.type.double;
str = K.type.string;
n = double(c.dim);
b = [write_tag(K.tag.mne_cov_kind, int, kind), write_tag(K.tag.mne_cov_dim, int, n)];
if c.nfree > 0
  b = [b, write_tag(K.tag.mne_cov_nfree, int, c.nfree)];
end
if ~isempty(c.names)
  b = [b, write_tag(K.tag.mne_row_names, str, write_names(c.names))];
end
if c.is_diag
  b = [b, write_tag(K.tag.mne_cov_diag, dbl, full(diag(c.data)).')];
else
  % The lower triangle, row by row.
  T = full(double(c.data)).';
  b = [b, write_tag(K.tag.mne_cov, dbl, T(triu(true(n))).')];
end
if ~isempty(c.eig) && ~isempty(c.eigvec)
  b = [b, write_tag(K.tag.mne_cov_eigenvectors, bitor(K.type.matrix, K.type.float), double(c.eigvec)), ...
       write_tag(K.tag.mne_cov_eigenvalues, dbl, double(c.eig(:)).')];
end
if ~isempty(c.projs)
  b = [b, write_projs(c.projs, {}, {})];
end
if ~isempty(c.bads)
  b = [b, write_block(K.block.mne_bad_channels, write_tag(K.tag.mne_ch_name_list, str, write_names(c.bads)))];
end
if isfield(c, 'method') && ~isempty(c.method)
  b = [b, write_tag(K.tag.mne_cov_method, str, c.method)];
end
if isfield(c, 'loglik') && ~isempty(c.loglik)
  b = [b, write_tag(K.tag.mne_cov_score, dbl, c.loglik)];
end
b = write_block(K.block.mne_cov, b);
end
