function test_mne_crosscheck()
  % The module's decoding of files MNE-Python wrote, against what MNE itself
  % reads from the same bytes: channel records (6, 8), unit scales (9), raw
  % buffers (11 to 13, and 19 for 16-bit samples), digitized points (15), the
  % stored projector matrix (20), the device-to-head transform (21), payload
  % bytes (22) and scalar tags (17, 18). Then evoked "old pack" blocks (10),
  % which MNE does not write: the tags come from fiff_tag, MNE's tag reader
  % decodes them.
  fmts = {'raw_short.fif', 11, 16; 'raw_int.fif', 12, 3; 'raw_single.fif', 13, 4};
  for f = 1:rows(fmts)
    name = fmts{f, 1};
    B = read_fixture(name);
    mne = mne_view(name, 'info');
    [kind, type, sz] = zor_core(7, B, length(B));
    count = find(kind ~= 0, 1, 'last');
    pos = [0 cumsum(16 + double(sz(1:count-1)))];
    at = @(k) pos(kind(1:count) == k);

    % Channel records.
    ch = at(203);
    assert(numel(ch), mne.nchan);
    [scan, logno, chkind, cal, coil, loc, unit, names] = zor_core(8, B, ch);
    assert(double(scan), mne.scanno);
    assert(double(logno), mne.logno);
    assert(double(chkind), mne.kind);
    assert(double(cal(1, :)), mne.range);
    assert(double(cal(2, :)), mne.cal);
    assert(double(coil), mne.coil);
    assert(isequaln(double(loc), mne.loc));
    assert(double(unit), [mne.unit; mne.unit_mul]);
    assert(class(names), 'int8');
    assert(double(typecast(names(:), 'uint8')), mne.names(:));
    % Command 6 from the first record's payload on: the same fields, uint8 names.
    [s6, l6, k6, c6, co6, p6, u6, n6] = zor_core(6, B(ch(1) + 17:end));
    assert({s6, l6, k6, c6, co6, u6}, {scan(1), logno(1), chkind(1), cal(:, 1), coil(1), unit(:, 1)});
    assert(isequaln(p6, loc(:, 1)));
    assert(n6, typecast(names(:, 1), 'uint8'));
    % Unit scales: magnetometer T3 1e15, planar gradiometer 1e13, EEG 1e6, stimulus 1.
    assert(zor_core(9, double([chkind; coil])), [1e15 1e13 1e13 1e6 1e6 1]);

    % Raw buffers, exactly as stored, and calibrated as MNE calibrates.
    buf = at(300);
    assert(all(type(kind(1:count) == 300) == fmts{f, 3}));
    raw = zor_core(fmts{f, 2}, B, buf);
    assert(class(raw), {'int16', 'int32', 'single'}{f});
    assert(double(raw), mne.buffers);
    samples = reshape(double(raw), mne.nchan, []);
    assert(samples, mne.stored, 1e-9 * max(abs(mne.stored(:))));
    if f == 1
      cols = zor_core(19, B, buf);
      assert(cols(:)', double(raw));
    end

    % Digitized points, the transform, the projector, scalar tags.
    pts = zor_core(15, B, at(213));
    assert(pts, mne.dig);
    [frames, M] = zor_core(21, B, at(222));
    assert(frames, mne.trans_frames);
    assert(M(:, 1:3)', mne.trans(1:3, 1:3));
    assert(M(:, 4), mne.trans(1:3, 4));
    assert(M(:, 5:7)' * M(:, 1:3)', eye(3), 1e-6);   % the stored inverse rotation
    P = zor_core(20, B, at(3415));
    assert(P, mne.proj');
    assert(char(zor_core(22, B, at(3417))), mne.proj_names);
    assert(char(zor_core(22, B, at(233))), mne.proj_desc);
    % FIFF_NCHAN appears twice: in the projector (its 3 columns) and in the
    % measurement info.
    assert(sort(zor_core(17, B, at(200))), [numel(strsplit(mne.proj_names, ':')) mne.nchan]);
    assert(zor_core(18, B, at(201)), mne.sfreq);
  end

  % Old-pack evoked blocks: float offset, float scale, int16 samples.
  file = [tempname() '.fif'];
  cleanup = onCleanup(@() delete(file));
  blocks = {single([0.25 1e-3]), int16([-2 0 1 32767 -32768 100]);
            single([-3.5 2.5e-5]), int16([7 -7 3 2 1 0]);
            single([0 -0.125]), int16(-3:2)};
  img = fiff_tag(100, 31, zeros(1, 20));
  for i = 1:rows(blocks)
    payload = [typecast(swapbytes(blocks{i, 1}), 'uint8') typecast(swapbytes(blocks{i, 2}), 'uint8')];
    img = [img fiff_tag(302, 23, payload)];
  end
  fid = fopen(file, 'w');
  fwrite(fid, img, 'uint8');
  fclose(fid);
  [status, text] = system(sprintf('/usr/bin/python3 "%s" "%s" oldpack', ...
      fullfile(fileparts(mfilename('fullpath')), '..', 'fixtures', 'mne_view.py'), file));
  assert(status, 0, text);
  eval(text);
  assert(numel(mne_oldpack), 3);
  for factors = {[1 1 1], [3 0.5 -2e-13]}
    ave = zor_core(10, img, mne_oldpack_pos, factors{1});
    assert(size(ave), [6 3]);
    for i = 1:3
      want = mne_oldpack{i} * factors{1}(i);
      % MNE may compute in single precision; the module works in double.
      assert(ave(:, i), want, 4 * eps('single') * max(abs(want)));
    end
  end
end
