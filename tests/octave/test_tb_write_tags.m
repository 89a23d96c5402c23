function test_tb_write_tags()
  % The engine's tags (fiff_engine 'tags', which the small writers build
  % their files with) byte for byte against the toolbox's own encoder of
  % one tag at a time (write_tag): every type the small writers store, with
  % values at and past the limits of the integer types, halves, NaN and
  % infinities, float ties and overflow, latin1 text, and dense matrices of
  % two and three dims, empty ones included; then the files the writers
  % write, after their file id, against the same content built by
  % write_tag; then lists the engine refuses.
  here = pwd();
  back = onCleanup(@() cd(here));
  cd(fullfile(fileparts(mfilename('fullpath')), '..', '..', 'toolbox', 'private'));
  K = base_kinds();
  M = K.type.matrix;
  edge = [0 -0 0.5 -0.5 1.5 -2.5 2^31 - 1 2^31 -2^31 -2^31 - 1 1e20 -1e20 NaN Inf -Inf 32767.5 -32768.5];
  fl = [1 + 2^-24, 1 + 3 * 2^-24, 5e-324, 3.4028235e38, 3.4028236e38, 4e38, -4e38, NaN, Inf, pi];
  randn('state', 7);
  A3 = randn(2, 3, 4);
  % {type, value}
  items = {
    K.type.int, edge
    K.type.int, 7
    K.type.short, edge
    K.type.float, [edge fl]
    K.type.double, [edge fl]
    K.type.string, ['abc:' char([233 255 1])]
    K.type.string, ''
    K.type.julian, 2459000
    K.type.id_struct, [1 2 3 4 5]
    bitor(M, K.type.float), randn(3, 5)
    bitor(M, K.type.float), zeros(0, 4)
    bitor(M, K.type.double), A3
    bitor(M, K.type.int), round(A3 * 1e9)
    bitor(M, K.type.short), round(randn(4, 2) * 1e4)
    bitor(M, K.type.double), 1:6
  };
  want = cell(1, size(items, 1));
  kinds = 100 + (1:size(items, 1));
  types = zeros(1, size(items, 1));
  counts = zeros(1, size(items, 1));
  values = cell(size(items, 1), 1);
  for k = 1:size(items, 1)
    [type, v] = items{k, :};
    want{k} = write_tag(kinds(k), type, v);
    types(k) = type;
    if bitand(type, M)
      v = [v(:); fliplr(size(v))'; ndims(v)];
    end
    values{k} = double(v(:));
    counts(k) = numel(values{k});
    got = fiff_engine('tags', kinds(k), type, counts(k), values{k});
    assert(isequal(got, want{k}(:)), 'tag of type %d (item %d) differs from write_tag''s', type, k);
  end
  got = fiff_engine('tags', kinds, types, counts, vertcat(values{:}));
  assert(isequal(got, [want{:}]'), 'the tags in one list differ from write_tag''s');
  T = struct('from', 4, 'to', 5, 'trans', [randn(3, 4); 0 0 0 1]);
  Ti = T.trans \ eye(4);
  R = T.trans(1:3, 1:3).';
  Ri = Ti(1:3, 1:3).';
  got = fiff_engine('tags', 222, K.type.coord_trans_struct, 26, [4; 5; R(:); T.trans(1:3, 4); Ri(:); Ti(1:3, 4)]);
  assert(isequal(got, write_tag(222, K.type.coord_trans_struct, T)'), 'transformation tag differs');

  % The writers' files: everything after the file id (36 bytes) against
  % write_tag's, up to the closing tag.
  tmp = tempname();
  mkdir(tmp);
  cleanup = onCleanup(@() rmdir(tmp, 's'));
  head = [write_tag(K.tag.dir_pointer, K.type.int, -1), write_tag(K.tag.free_list, K.type.int, -1)];
  tail = write_file_end([]);
  ev = zor_read_events(tb_fixture('tb_events-eve.fif'));
  evt = ev';
  tr = zor_read_trans(tb_fixture('tb_head-trans.fif'));
  pj = zor_read_proj(tb_fixture('tb_ssp-proj.fif'));
  pj(1).explained_var = 0.25;
  pj(end).desc = '';
  cf = zor_read_cov(tb_fixture('tb_full-cov.fif'));
  cg = zor_read_cov(tb_fixture('tb_diag-cov.fif'));
  cx = cf;
  cx.projs = pj;
  cx.bads = cx.names([2 5]);
  cx.method = 'empirical';
  cx.loglik = -12.5;
  cx.nfree = 77;
  [cx.eigvec, cx.eig] = eig(cx.data);
  cx.eig = diag(cx.eig)';
  % {name, writer, the content between head and tail}
  files = {
    'events', @(f) zor_write_events(f, ev), ...
        write_block(K.block.mne_events, write_tag(K.tag.mne_event_list, K.type.int, evt(:)'))
    'trans', @(f) zor_write_trans(f, tr), write_tag(K.tag.coord_trans, K.type.coord_trans_struct, tr)
    'proj', @(f) zor_write_proj(f, pj), ref_projs(pj)
    'proj of one', @(f) zor_write_proj(f, pj(1)), ref_projs(pj(1))
    'full cov', @(f) zor_write_cov(f, cf), ref_cov(cf)
    'diagonal cov', @(f) zor_write_cov(f, cg), ref_cov(cg)
    'cov with all', @(f) zor_write_cov(f, cx), ref_cov(cx)
  };
  for k = 1:size(files, 1)
    [name, writer, inner] = files{k, :};
    file = fullfile(tmp, [name '.fif']);
    writer(file);
    fid = fopen(file, 'r');
    bytes = fread(fid, Inf, 'uint8=>uint8')';
    fclose(fid);
    assert(numel(bytes) > 36 && isequal(bytes(37:end), [head inner tail]), ...
           '%s: the file differs from write_tag''s', name);
  end

  % Lists the engine refuses, each saying what is wrong.
  bad = {
    {1, K.type.int, 2, 1}, 'the counts must add up'
    {[1 2], K.type.int, 1, 1}, 'must be as many'
    {1, 1234, 1, 1}, 'tags of its type are not written'
    {1, K.type.id_struct, 4, 1:4}, 'five values'
    {1, K.type.coord_trans_struct, 3, 1:3}, '26 values'
    {1, bitor(M, K.type.float), 4, [1 2 3 1]}, 'trailer'
    {1, bitor(M, K.type.float), 4, [1 2 0 2]}, 'trailer'
    {1, bitor(M, K.type.float), 0, []}, 'trailer'
    {1, bitor(M, K.type.julian), 3, [1 1 1]}, 'element type'
    {1, K.type.int, -1, []}, 'the counts must hold whole numbers'
    {2^31, K.type.int, 1, 1}, 'the kinds must hold whole numbers'
    {1, K.type.int, 1, single(1)}, 'the values must be a real double array'
  };
  for k = 1:size(bad, 1)
    [args, says] = bad{k, :};
    try
      fiff_engine('tags', args{:});
      error('test:noError', 'bad tag list %d was accepted', k);
    catch err
      assert(strcmp(err.identifier, 'zor:badArgument') && ~isempty(strfind(err.message, says)), ...
             'bad tag list %d: %s (%s)', k, err.message, err.identifier);
    end
  end
end

function bytes = ref_projs(projs)
  % The projector block built one tag at a time by write_tag.
  K = base_kinds();
  items = cell(1, numel(projs));
  for k = 1:numel(projs)
    p = projs(k);
    cols = reshape(p.col_names, 1, []);
    inner = [write_tag(K.tag.nchan, K.type.int, numel(cols)), ...
             write_tag(K.tag.proj_item_ch_name_list, K.type.string, write_names(cols)), ...
             write_tag(K.tag.name, K.type.string, p.desc), ...
             write_tag(K.tag.proj_item_kind, K.type.int, p.kind)];
    if p.kind == 1
      inner = [inner, write_tag(K.tag.proj_item_time, K.type.float, 0)];
    end
    inner = [inner, write_tag(K.tag.proj_item_nvec, K.type.int, size(p.data, 1)), ...
             write_tag(K.tag.mne_proj_item_active, K.type.int, double(logical(p.active))), ...
             write_tag(K.tag.proj_item_vectors, bitor(K.type.matrix, K.type.float), p.data)];
    if isfield(p, 'explained_var') && ~isempty(p.explained_var)
      inner = [inner, write_tag(K.tag.mne_ica_pca_explained_var, K.type.float, p.explained_var)];
    end
    items{k} = write_block(K.block.proj_item, inner);
  end
  bytes = write_block(K.block.proj, [items{:}]);
end

function bytes = ref_cov(cov)
  % The covariance block built one tag at a time by write_tag.
  K = base_kinds();
  D = cov.data;
  n = size(D, 1);
  inner = [write_tag(K.tag.mne_cov_kind, K.type.int, 1), write_tag(K.tag.mne_cov_dim, K.type.int, n)];
  if cov.nfree > 0
    inner = [inner, write_tag(K.tag.mne_cov_nfree, K.type.int, cov.nfree)];
  end
  inner = [inner, write_tag(K.tag.mne_row_names, K.type.string, write_names(cov.names))];
  if cov.is_diag
    inner = [inner, write_tag(K.tag.mne_cov_diag, K.type.double, diag(D)')];
  else
    Dt = D.';
    inner = [inner, write_tag(K.tag.mne_cov, K.type.double, Dt(triu(true(n)))')];
  end
  if ~isempty(cov.eig) && ~isempty(cov.eigvec)
    inner = [inner, write_tag(K.tag.mne_cov_eigenvectors, bitor(K.type.matrix, K.type.float), cov.eigvec), ...
             write_tag(K.tag.mne_cov_eigenvalues, K.type.double, cov.eig)];
  end
  if ~isempty(cov.projs)
    inner = [inner, ref_projs(cov.projs)];
  end
  if ~isempty(cov.bads)
    inner = [inner, write_block(K.block.mne_bad_channels, ...
                                write_tag(K.tag.mne_ch_name_list, K.type.string, write_names(cov.bads)))];
  end
  if isfield(cov, 'method')
    inner = [inner, write_tag(K.tag.mne_cov_method, K.type.string, cov.method)];
  end
  if isfield(cov, 'loglik') && ~isempty(cov.loglik)
    inner = [inner, write_tag(K.tag.mne_cov_score, K.type.double, cov.loglik)];
  end
  bytes = write_block(K.block.mne_cov, inner);
end
