function test_tb_source_files_errors()
  % The source-estimate, label and surface readers and writers, and the
  % label time courses, on damaged files and bad arguments: one row a case,
  % with the zor: identifier and message fragment it must get (the readers'
  % name the function and the file). The writers write nothing when they
  % refuse, and a write that fails half-way leaves neither half of a pair.
  tmp = tempname();
  mkdir(tmp);
  cleanup = onCleanup(@() rmdir(tmp, 's'));
  t = @(name) fullfile(tmp, name);
  w = @(name, bytes) tb_write(t(name), uint8(bytes));
  f = @(name) tb_fixture(name);

  % ---- Damaged and hand-built files --------------------------------------
  S = tb_bytes(f('tb_sf_surf-lh.stc'));            % 7 vertices x 6 times
  w('head-lh.stc', S(1:10));
  w('head-rh.stc', S);
  w('verts-lh.stc', S(1:20));
  w('verts-rh.stc', S);
  w('short-lh.stc', S(1:end - 4));
  w('short-rh.stc', S);
  w('size-lh.stc', [S, zeros(1, 8)]);            % two words past the data: not a whole block
  w('size-rh.stc', S);
  w('notimes-vl.stc', [S(1:12 + 4 * 7), 0 0 0 0]);
  w('twice-lh.stc', [S(1:16), S(13:16), S(21:end)]);   % the first vertex twice
  w('twice-rh.stc', S);
  V = tb_bytes(f('tb_sf_vol-vl.stc'));
  w('order-vl.stc', V([1:12, 17:20, 13:16, 21:end]));  % the first two vertices swapped
  R = tb_bytes(f('tb_sf_surf-rh.stc'));
  w('times-lh.stc', S);
  w('times-rh.stc', [uint8([0 0 0 0]), R(5:end)]);      % tmin 0 against -100 ms
  w('alone-lh.stc', S);
  w('name.stc', S);
  w('est.h5', 1:10);
  w('est.txt', 1:10);
  w('again-vl.stc', V([1:12, 13:16, 13:16, 21:end]));  % the first vertex twice
  W = tb_bytes(f('tb_sf_one-lh.w'));
  w('cut-lh.w', W(1:end - 3));
  w('cut-rh.w', W);
  mkdir(t('folder-lh.stc'));                         % a folder by a half's name
  % Labels: a row short, a row of four numbers, a row too many, no count,
  % a vertex twice, a vertex NaN, a count line holding a NUL, the comment
  % line alone, a folder by a label's name.
  w('short-lh.label', sprintf('#c\n3\n1 0 0 0 1\n2 0 0 0 1\n'));
  w('four-lh.label', sprintf('#c\n2\n1 0 0 0\n2 0 0 0 1 5\n'));
  w('extra-lh.label', sprintf('#c\n1\n1 0 0 0 1\n2 0 0 0 1\n'));
  w('count-lh.label', sprintf('#c\nthree\n1 0 0 0 1\n'));
  w('twice-lh.label', sprintf('#c\n2\n4 0 0 0 1\n4 1 1 1 1\n'));
  w('nohemi.label', sprintf('#c\n0\n'));
  w('word-lh.label', sprintf('#c\n2\n1 0 0 0 1\n2 0 0 zero 1\n'));
  w('nan-lh.label', sprintf('#c\n2\n1 0 0 0 1\nnan 0 0 0 1\n'));
  w('nul-lh.label', sprintf('#c\n2 \0\n'));
  w('comment-lh.label', '#c');
  mkdir(t('folder-lh.label'));
  % Surfaces: a wrong magic, coordinates cut, a triangle past the vertices,
  % a negative count, a damaged volume info, a quad file cut.
  T = tb_bytes(f('lh.tb_sf_tri'));                  % 9 vertices, 5 triangles
  p = 3 + 2;                                        % magic, then two newlines (empty stamp)
  w('magic.surf', [uint8([1 2 3]), T(4:end)]);
  w('cut.surf', T(1:p + 8 + 50));
  bad = T;
  bad(p + 8 + 108 + (1:4)) = uint8([0 0 0 9]);      % the first triangle's first vertex: 9 of 0..8
  w('outside.surf', bad);
  bad = T;
  bad(p + (1:4)) = uint8([255 255 255 255]);
  w('negative.surf', bad);
  cut = p + 8 + 108 + 60;
  w('vinfo.surf', [T(1:cut), uint8([0 0 0 20]), uint8(sprintf('valid = 1\nfilename x\n'))]);
  Q = tb_bytes(f('lh.tb_sf_quad'));
  w('cutquad.surf', Q(1:end - 2));

  src = zor_read_source_spaces(f('tb_sf_ltc-src.fif'));
  stc = zor_read_stc(f('tb_sf_ltc-lh.stc'));
  lab = zor_read_label(f('tb_sf_ltc1-lh.label'));
  outside = lab;
  outside.vertices = setdiff(1:src(1).np, stc.vertices{1}).';
  outside.name = 'nowhere-lh';
  stranger = lab;
  stranger.subject = 'someone_else';
  moved = stc;
  unused = setdiff(1:src(1).np, src(1).vertno);
  moved.vertices{1}(1) = unused(1);
  vec = stc;
  vec.data = zeros(size(stc.data, 1), 3, 2);
  other = [stc, stc];
  other(2).vertices{1} = other(2).vertices{1}(2:end);
  other(2).data = other(2).data(2:end, :);
  vol = struct('data', [1; 2], 'vertices', {{[1 2]}}, 'tmin', 0, 'tstep', 1, 'subject', '');

  good = struct('data', ones(3, 2), 'vertices', {{[1 2], 5}}, 'tmin', 0, 'tstep', 0.001, 'subject', '');
  rows = good;
  rows.data = ones(4, 2);
  vector = good;
  vector.data = ones(3, 3, 2);
  zero = good;
  zero.vertices = {[0 1], 5};
  w('taken-rh.stc', 1:4);
  flat = struct('vertices', [1; 2], 'pos', zeros(3, 3), 'values', [1; 1], 'hemi', 'lh', 'comment', '');
  both = flat;
  both.pos = zeros(2, 3);
  both.hemi = 'both';
  vi = zor_read_surface(f('lh.tb_sf_tri'));
  vi = rmfield(vi.volume_info, 'cras');

  cases = {
    'stc header cut',       @() zor_read_stc(t('head-lh.stc')),   'zor:truncated', 'zor_read_stc: head-lh.stc: '
    'stc vertices cut',     @() zor_read_stc(t('verts-lh.stc')),  'zor:truncated', 'vertex numbers'
    'stc data cut',         @() zor_read_stc(t('short-lh.stc')),  'zor:truncated', 'inside its data'
    'stc size',             @() zor_read_stc(t('size-lh.stc')),   'zor:badStructure', 'does not fit 7 vertices x 6'
    'stc no times',         @() zor_read_stc(t('notimes-vl.stc')), 'zor:badStructure', 'no time points'
    'stc vertex twice',     @() zor_read_stc(t('twice-rh.stc')),  'zor:badStructure', 'more than once'
    'volume out of order',  @() zor_read_stc(t('order-vl.stc')),  'zor:badStructure', 'not increasing'
    'halves disagree',      @() zor_read_stc(t('times')),         'zor:badStructure', 'disagree'
    'a half missing',       @() zor_read_stc(t('alone-lh.stc')),  'zor:fileNotFound', 'alone-lh.stc is there'
    'no files',             @() zor_read_stc(t('nothing')),       'zor:fileNotFound', 'no source-estimate files'
    'stc without hemi',     @() zor_read_stc(t('name.stc')),      'zor:badArgument', '-lh.stc or -rh.stc'
    'HDF5 estimate',        @() zor_read_stc(t('est.h5')),        'zor:wrongKind', 'HDF5'
    'HDF5 by its stem',     @() zor_read_stc(t('est')),           'zor:wrongKind', 'HDF5'
    'other extension',      @() zor_read_stc(t('est.txt')),       'zor:wrongKind', 'not a source-estimate'
    '.w cut',               @() zor_read_stc(t('cut-rh.w')),      'zor:truncated', 'cut-lh.w: '
    'stc bad option',       @() zor_read_stc(f('tb_sf_vol-vl.stc'), 'subj', 'x'), 'zor:badArgument', 'unknown option'
    'volume vertex twice',  @() zor_read_stc(t('again-vl.stc')),  'zor:badStructure', 'again-vl.stc: vertex 2 appears more than once'
    'a folder, no pair',    @() zor_read_stc(t('folder-lh.stc')), 'zor:fileNotFound', 'no source-estimate files'
    'stc option unpaired',  @() zor_read_stc(f('tb_sf_vol-vl.stc'), 'subject'), 'zor:badArgument', 'tb_sf_vol-vl.stc: options come in name-value pairs'
    'stc subject not text', @() zor_read_stc(f('tb_sf_vol-vl.stc'), 'subject', 5), 'zor:badArgument', 'subject must be text'
    'stc name not text',    @() zor_read_stc(5),                  'zor:badArgument', 'zor_read_stc: the file name must be'
    'stc no arguments',     @() zor_read_stc(),                   'zor:badArgument', 'zor_read_stc: call as zor_read_stc(filename'
    'label row short',      @() zor_read_label(t('short-lh.label')), 'zor:truncated', 'zor_read_label: short-lh.label: '
    'label row of four',    @() zor_read_label(t('four-lh.label')),  'zor:badStructure', 'row 1 holds 4 fields'
    'label row too many',   @() zor_read_label(t('extra-lh.label')), 'zor:badStructure', 'count says 1'
    'label not a number',   @() zor_read_label(t('word-lh.label')),  'zor:badStructure', 'row 2 holds a field that is not'
    'label no count',       @() zor_read_label(t('count-lh.label')), 'zor:badStructure', 'no vertex count'
    'label vertex twice',   @() zor_read_label(t('twice-lh.label')), 'zor:badStructure', 'vertex 4 appears'
    'label no hemisphere',  @() zor_read_label(t('nohemi.label')),   'zor:badArgument', 'hemisphere'
    'label missing',        @() zor_read_label(t('gone-lh.label')),  'zor:fileNotFound', 'gone-lh.label'
    'label vertex NaN',     @() zor_read_label(t('nan-lh.label')),   'zor:badStructure', 'nan-lh.label: a vertex number is not finite'
    'label count and NUL',  @() zor_read_label(t('nul-lh.label')),   'zor:badStructure', 'no vertex count: ''2 \0'''
    'label one line',       @() zor_read_label(t('comment-lh.label')), 'zor:truncated', 'inside its first line'
    'label a folder',       @() zor_read_label(t('folder-lh.label')), 'zor:fileNotFound', 'folder-lh.label: is a folder'
    'label bad option',     @() zor_read_label(f('tb_sf_a-lh.label'), 'Subject', 'x', 'color', 1), 'zor:badArgument', 'unknown option'
    'label no arguments',   @() zor_read_label(),                 'zor:badArgument', 'zor_read_label: call as zor_read_label(filename'
    'surface magic',        @() zor_read_surface(t('magic.surf')),   'zor:wrongKind', 'zor_read_surface: magic.surf: '
    'surface cut',          @() zor_read_surface(t('cut.surf')),     'zor:truncated', '9 vertices and 5 triangles'
    'triangle outside',     @() zor_read_surface(t('outside.surf')), 'zor:badStructure', 'names vertex 9'
    'negative count',       @() zor_read_surface(t('negative.surf')), 'zor:badStructure', 'negative counts'
    'volume info damaged',  @() zor_read_surface(t('vinfo.surf')),   'zor:badStructure', '''filename = ...'''
    'quad file cut',        @() zor_read_surface(t('cutquad.surf')), 'zor:truncated', 'quads'
    'empty label',          @() zor_label_time_course(stc, [lab, outside], src, 'mean'), 'zor:badArgument', 'nowhere-lh'
    'vertex not in src',    @() zor_label_time_course(moved, lab, src, 'mean'), 'zor:badArgument', 'not in use'
    'subjects differ',      @() zor_label_time_course(stc, stranger, src, 'mean'), 'zor:badArgument', 'someone_else'
    'vector pca_flip',      @() zor_label_time_course(vec, lab, src, 'pca_flip'), 'zor:badArgument', '''mean'' and ''max'''
    'unknown mode',         @() zor_label_time_course(stc, lab, src, 'median'), 'zor:badArgument', 'mode must be'
    'volume estimate',      @() zor_label_time_course(vol, lab, src, 'mean'), 'zor:badArgument', 'surface estimate'
    'epochs differ',        @() zor_label_time_course(other, lab, src, 'mean'), 'zor:badArgument', 'estimate 2'
    'src a volume',         @() zor_label_time_course(stc, lab, src(1), 'mean'), 'zor:badArgument', 'two surface'
    'rows and vertices',    @() zor_write_stc(t('rows'), rows), 'zor:badArgument', '4 rows but stc.vertices holds 3'
    'vector written',       @() zor_write_stc(t('vector'), vector), 'zor:badArgument', 'HDF5'
    '.w of two times',      @() zor_write_stc(t('two'), good, 'ftype', 'w'), 'zor:badArgument', 'one time point'
    'vertex 0',             @() zor_write_stc(t('zero'), zero), 'zor:badArgument', '1-based'
    'ftype',                @() zor_write_stc(t('ft'), good, 'ftype', 'h5'), 'zor:badArgument', 'ftype'
    'half exists',          @() zor_write_stc(t('taken'), good), 'zor:fileExists', 'taken-rh.stc'
    'label pos',            @() zor_write_label(t('flat-lh.label'), flat), 'zor:badArgument', 'label.pos must be 2 x 3'
    'label both',           @() zor_write_label(t('both.label'), both), 'zor:badArgument', 'hemi'
    'triangle past rr',     @() zor_write_surface(t('s1'), zeros(3, 3), [1 2 4]), 'zor:badArgument', '1 to 3'
    'rr not n x 3',         @() zor_write_surface(t('s2'), zeros(3, 2), [1 2 3]), 'zor:badArgument', 'np x 3'
    'volume info fields',   @() zor_write_surface(t('s3'), zeros(3, 3), [1 2 3], 'volume_info', vi), 'zor:badArgument', 'cras'
    'stamp of two lines',   @() zor_write_surface(t('s4'), zeros(3, 3), [1 2 3], 'create_stamp', sprintf('a\nb')), 'zor:badArgument', 'one line'
    };
  before = dir(tmp);
  tb_error_table(cases);
  after = dir(tmp);
  assert(isequal(sort({before.name}), sort({after.name})), 'a refused write left a file behind');
  good_label = both;
  good_label.hemi = 'lh';
  expect_error(@() zor_write_label(t('short-lh.label'), good_label), 'zor:fileExists', 'short-lh.label');

  % A write that fails on the right half leaves neither half, and no
  % temporary file.
  setenv('ZOR_WRITE_FAULT', '10@fail-rh.stc');
  restore = onCleanup(@() setenv('ZOR_WRITE_FAULT', ''));
  expect_error(@() zor_write_stc(t('fail'), good), 'zor:writeFailed', 'fail-rh.stc');
  setenv('ZOR_WRITE_FAULT', '');
  after = dir(tmp);
  assert(isequal(sort({before.name}), sort({after.name})), 'a failed write left a file behind');
end
