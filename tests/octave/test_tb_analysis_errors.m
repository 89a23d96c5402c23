function test_tb_analysis_errors()
  % The analysis readers' errors, one row a case: a missing, damaged or
  % unsuitable file and the zor: identifier and message fragment it must
  % get. Damaged files are the generated fixtures with one field changed.
  tmp = tempname();
  mkdir(tmp);
  cleanup = onCleanup(@() rmdir(tmp, 's'));
  write = @(name, bytes) tb_write(fullfile(tmp, name), bytes);
  ave = tb_fixture('tb_evoked-ave.fif');
  epo = tb_fixture('tb_epochs-epo.fif');
  epo1 = tb_fixture('tb_epochs-epo-1.fif');
  dbl = tb_fixture('tb_epochs_double-epo.fif');
  cov = tb_fixture('tb_full-cov.fif');
  eve = tb_fixture('tb_events-eve.fif');
  trans = tb_fixture('tb_head-trans.fif');
  proj = tb_fixture('tb_ssp-proj.fif');
  raw = tb_fixture('tb_raw_short.fif');
  text = write('text-ave.fif', uint8('not a FIFF file, only text'));
  A = tb_bytes(ave);
  E = tb_bytes(dbl);
  C = tb_bytes(cov);

  % Cut files: inside a tag's payload, each reader its own file.
  cut = @(file, name) write(name, cut_at(tb_bytes(file)));
  % One number changed: the sample count of the first evoked set, the last
  % sample of the epochs (so the data no longer fit), the covariance's
  % dimension, the aspect kind's tag kind (no aspect kind left).
  nsamp = write('nsamp-ave.fif', set_int(A, 228, 1, 59));
  shortep = write('last-epo.fif', set_int(E, 209, 1, 18));
  dimcov = write('dim-cov.fif', set_int(C, 3531, 1, 4));
  noaspect = write('noaspect-ave.fif', set_kind(A, 210, 1, 9999));
  noevents = write('noevents-epo.fif', set_kind(E, 3561, 1, 9999));
  % The first set's aspect block turned into a block of an unknown kind.
  noblock = write('noblock-ave.fif', set_block_kind(A, 105, 9999));
  % The epochs data as a 2-D matrix: the dimension count in the trailer.
  flat = write('flat-epo.fif', set_trailer_ndim(E, 302, 2));
  % An event list of 4 values, built by hand.
  fourvals = write('four-eve.fif', [file_id() block(361, fiff_tag(3561, 3, be32([1 2 3 4])))]);
  % Split parts: the first alone, and a part that names itself.
  lone = fullfile(tmp, 'lone');
  mkdir(lone);
  copyfile(epo, fullfile(lone, 'tb_epochs-epo.fif'));
  loop = fullfile(tmp, 'loop');
  mkdir(loop);
  copyfile(epo, fullfile(loop, 'tb_epochs-epo-1.fif'));
  % A later part whose channels differ from the first part's.
  other = fullfile(tmp, 'other');
  mkdir(other);
  copyfile(epo, fullfile(other, 'tb_epochs-epo.fif'));
  P1 = tb_bytes(epo1);
  name_at = strfind(char(P1), 'MEG 0111');   % in the record and the extended block
  P1(name_at + 7) = uint8('9');
  tb_write(fullfile(other, 'tb_epochs-epo-1.fif'), P1);
  copyfile(tb_fixture('tb_epochs-epo-2.fif'), fullfile(other, 'tb_epochs-epo-2.fif'));

  readers = {@zor_read_evoked, @zor_read_epochs, @zor_read_events, @zor_read_cov, ...
             @zor_read_trans, @zor_read_proj};
  cases = {};
  for r = 1:numel(readers)
    fn = readers{r};
    cases(end + 1, :) = {'missing file', @() fn(fullfile(tmp, 'nope.fif')), 'zor:fileNotFound', 'nope.fif'}; %#ok<AGROW>
    cases(end + 1, :) = {'not a name', @() fn(17), 'zor:badArgument', 'file name'}; %#ok<AGROW>
    cases(end + 1, :) = {'text file', @() fn(text), 'zor:notFiff', 'text-ave.fif'}; %#ok<AGROW>
  end
  cases = [cases; {
    'cut evoked',          @() zor_read_evoked(cut(ave, 'cut-ave.fif')), 'zor:truncated', 'cut-ave.fif'
    'cut epochs',          @() zor_read_epochs(cut(dbl, 'cut-epo.fif')), 'zor:truncated', 'ends inside'
    'cut events',          @() zor_read_events(cut(eve, 'cut-eve.fif')), 'zor:truncated', 'cut-eve.fif'
    'cut covariance',      @() zor_read_cov(cut(cov, 'cut-cov.fif')), 'zor:truncated', 'cut-cov.fif'
    'cut transform',       @() zor_read_trans(cut(trans, 'cut-trans.fif')), 'zor:truncated', 'cut-trans.fif'
    'cut projectors',      @() zor_read_proj(cut(proj, 'cut-proj.fif')), 'zor:truncated', 'cut-proj.fif'
    'raw as evoked',       @() zor_read_evoked(raw), 'zor:wrongKind', 'holds a raw recording, not evoked data'
    'epochs as evoked',    @() zor_read_evoked(epo), 'zor:wrongKind', 'holds epochs, not evoked'
    'evoked as epochs',    @() zor_read_epochs(ave), 'zor:wrongKind', 'holds evoked data, not epochs'
    'raw as epochs',       @() zor_read_epochs(raw), 'zor:wrongKind', 'holds a raw recording'
    'covariance as events', @() zor_read_events(cov), 'zor:wrongKind', 'holds a covariance matrix, not an event list'
    'raw as covariance',   @() zor_read_cov(raw), 'zor:wrongKind', 'holds a raw recording, not a noise covariance'
    'events as transform', @() zor_read_trans(eve), 'zor:wrongKind', 'holds an event list, not a coordinate transformation'
    'transform as covariance', @() zor_read_cov(trans), 'zor:wrongKind', 'holds a coordinate transformation'
    'sample count',        @() zor_read_evoked(nsamp), 'zor:badStructure', 'not the 59 its times say'
    'no aspect kind',      @() zor_read_evoked(noaspect), 'zor:badStructure', 'no aspect kind'
    'no aspect block',     @() zor_read_evoked(noblock), 'zor:badStructure', 'has no aspect block'
    'epochs do not fit',   @() zor_read_epochs(shortep), 'zor:badStructure', 'not 5 epochs x 8 channels x 19 samples'
    'no event list',       @() zor_read_epochs(noevents), 'zor:badStructure', 'no event list'
    '2-D epochs',          @() zor_read_epochs(flat), 'zor:badStructure', 'not 3-D'
    'covariance dimension', @() zor_read_cov(dimcov), 'zor:badStructure', '5 names for dimension 4'
    'event list of 4',     @() zor_read_events(fourvals), 'zor:badStructure', '4 values, not rows of 3'
    'missing split part',  @() zor_read_epochs(fullfile(lone, 'tb_epochs-epo.fif')), 'zor:missingSplit', 'tb_epochs-epo-1.fif'
    'split loop',          @() zor_read_epochs(fullfile(loop, 'tb_epochs-epo-1.fif')), 'zor:badStructure', 'comes back to this file'
    'parts disagree',      @() zor_read_epochs(fullfile(other, 'tb_epochs-epo.fif')), 'zor:badStructure', 'other channels'
  }];
  tb_error_table(cases);
end

function pos = tag_pos(B, kind, nth)
  % The byte position (zero-based) of the nth tag of a kind.
  [k, ~, sz] = zor_core(7, B, numel(B));
  n = find(k ~= 0, 1, 'last');
  at = [0 cumsum(16 + double(sz(1:n - 1)))];
  hits = at(double(k(1:n)) == kind);
  assert(numel(hits) >= nth, 'the fixture has fewer than %d tags of kind %d', nth, kind);
  pos = hits(nth);
end

function B = cut_at(B)
  % The file up to the middle of the payload of its largest tag.
  [k, ~, sz] = zor_core(7, B, numel(B));
  n = find(k ~= 0, 1, 'last');
  sz = double(sz(1:n));
  at = [0 cumsum(16 + sz(1:n - 1))];
  [~, big] = max(sz);
  B = B(1:at(big) + 16 + floor(sz(big) / 2));
end

function B = set_int(B, kind, nth, value)
  p = tag_pos(B, kind, nth);
  B(p + 17:p + 20) = be32(value);
end

function B = set_kind(B, kind, nth, newkind)
  p = tag_pos(B, kind, nth);
  B(p + 1:p + 4) = be32(newkind);
end

function B = set_block_kind(B, kind, newkind)
  % The first block of a kind becomes a block of another kind (its start
  % tag's value; the end tag pairs by depth).
  [k, ~, sz] = zor_core(7, B, numel(B));
  n = find(k ~= 0, 1, 'last');
  at = [0 cumsum(16 + double(sz(1:n - 1)))];
  for p = at(double(k(1:n)) == 104)
    if double(swapbytes(typecast(B(p + 17:p + 20), 'int32'))) == kind
      B(p + 17:p + 20) = be32(newkind);
      return;
    end
  end
  error('the fixture has no block of kind %d', kind);
end

function B = set_trailer_ndim(B, kind, ndim)
  % The dimension count of a matrix tag, the last word of its payload.
  p = tag_pos(B, kind, 1);
  sz = double(swapbytes(typecast(B(p + 9:p + 12), 'int32')));
  B(p + 16 + sz - 3:p + 16 + sz) = be32(ndim);
end

function b = be32(v)
  b = typecast(swapbytes(int32(v)), 'uint8');
end

function b = file_id()
  b = fiff_tag(100, 31, zeros(1, 20));
end

function b = block(kind, inner)
  b = [fiff_tag(104, 3, be32(kind)) inner fiff_tag(105, 3, be32(kind))];
end
