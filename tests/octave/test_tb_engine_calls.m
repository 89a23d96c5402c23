function test_tb_engine_calls()
  % Bad calls of every engine operation, each made on both gateways (the
  % oct-file Octave runs and the MEX file MATLAB runs, built here against
  % Octave's MEX interface): missing arguments, wrong classes, complex and
  % sparse arrays, two-row and NUL-holding names, numbers out of range or
  % not whole, parts that do not pair up, unknown operations, parts,
  % readers and checks, more arguments or outputs than a call form has,
  % ranges past the file, files that are not there.
  % Both must raise the same error id and the same message, one that names
  % the fault.
  mex = tb_engine_mex();
  root = fullfile(fileparts(mfilename('fullpath')), '..', '..');
  unpath = onCleanup(@() rmpath(fullfile(root, 'build', 'engine-mex')));
  file = tb_fixture('tb_engine_split_raw.fif');
  here = pwd();
  back = onCleanup(@() cd(here));
  cd(fullfile(root, 'toolbox', 'private'));
  f = file_open(file);
  raw = zor_raw_open(file);
  seg = raw.fiff.engine(1:7);     % the rows of the segment table
  nc = raw.fiff.engine{8};
  src = raw.fiff.sources;
  cals = raw.fiff.cals;
  rd = @(varargin) [{'read'}, seg, varargin];   % a read with the table's rows
  d = dir(file);
  len = d.bytes;
  two = [file; file];
  nul = [file char(0)];
  unknown = ['unknown operation ''%s'' (scan, read, epochs, bytes, encode, encode_epochs, tree, info, kinds, ' ...
             'open, load, check, link, sync, tags, save, commit, write, projs, annotations, mne_blocks, mix, inverse, numbers, info_write, stc or label)'];
  h = uint8(1:3)';
  ev = [1 0 1];
  nowhere = '/no/such/x-eve.fif';
  pj = struct('desc', {'a', 'b'}, 'kind', 1, 'active', true, 'col_names', {{'x'}, {1}}, 'data', 1);
  % An info to write, and the same with one fault each.
  info = zor_read_info(tb_fixture('tb_info_full_raw.fif'));
  inv = write_info_inverses(info);
  badloc = info;
  badloc.chs(3).loc = 1:11;
  badproj = info;
  badproj.projs = struct('desc', 1);
  badproj2 = info;
  badproj2.projs = pj;
  whole = @(what, lo, hi) sprintf('%s must be a whole number from %d to %.0f', what, lo, hi);
  % Values of the annotation, fiducial and BEM writers, each with one fault.
  ann = struct('onset', [1 2], 'duration', [0 1], 'description', {{'a', 'b'}});
  ann_rows = setfield(ann, 'ch_names', {{}, {['ab'; 'cd']}});
  pts = struct('kind', {1, 2}, 'ident', {1, 2}, 'r', {[0 0 0], [1; 2; 3]});
  surf = struct('id', 1, 'sigma', 0.3, 'coord_frame', 5, 'rr', [0 0 0; 1 0 0; 0 1 0], 'tris', [1 2 3]);
  bem = struct('surfs', surf, 'solution', eye(3));
  % {nargout, arguments, id, what the message says}
  bad = 'zor:badArgument';
  cases = {
    1, {}, bad, 'missing argument: the operation'
    1, {1}, bad, 'the operation must be a character row'
    1, {['sc'; 'an']}, bad, 'the operation must be a character row'
    1, {['scan' char(0)]}, bad, 'the operation holds a NUL character'
    1, {'list'}, bad, sprintf(unknown, 'list')
    1, {'Scan', file, 0}, bad, sprintf(unknown, 'Scan')
    % scan
    1, {'scan'}, bad, 'missing argument: the file name'
    1, {'scan', 7, 0}, bad, 'the file name must be a character row'
    1, {'scan', two, 0}, bad, 'the file name must be a character row'
    1, {'scan', nul, 0}, bad, 'the file name holds a NUL character'
    1, {'scan', file}, bad, 'missing argument: the largest kept payload'
    1, {'scan', file, -1}, bad, whole('the largest kept payload', 0, 2^53)
    1, {'scan', file, 0.5}, bad, whole('the largest kept payload', 0, 2^53)
    1, {'scan', file, 2^53 + 2}, bad, whole('the largest kept payload', 0, 2^53)
    1, {'scan', file, [1 2]}, bad, whole('the largest kept payload', 0, 2^53)
    1, {'scan', file, 1i}, bad, 'the largest kept payload must be a real double array'
    1, {'scan', file, sparse(1)}, bad, 'the largest kept payload must be a real double array'
    1, {'scan', file, int32(1)}, bad, 'the largest kept payload must be a real double array'
    1, {'scan', file, 0, [1 2]}, bad, 'tb_engine_split_raw.fif: the bytes in memory must be a uint8 array'
    1, {'scan', file, 0, uint8([]), 1}, bad, 'too many arguments for the operation ''scan'''
    10, {'scan', file, 0}, bad, 'the operation ''scan'' gives at most 9 outputs'
    1, {'scan', '/no/such/file.fif', 0}, 'zor:fileNotFound', 'file.fif: cannot be opened'
    % bytes
    1, {'bytes', file, 0}, bad, 'missing argument: the count'
    1, {'bytes', file, 0, 2^31}, 'zor:truncated', 'tb_engine_split_raw.fif'
    1, {'bytes', file, len + 1, 0}, 'zor:truncated', 'tb_engine_split_raw.fif'
    1, {'bytes', file, 0, 1.5}, bad, whole('the count', 0, 2^53)
    1, {'bytes', file, -1, 1}, bad, whole('the position', 0, 2^53)
    1, {'bytes', file, 0, 1, single(1)}, bad, 'the bytes in memory must be a uint8 array'
    2, {'bytes', file, 0, 1}, bad, 'the operation ''bytes'' gives at most 1 output'
    % read
    1, [{'read'}, seg(1:6)], bad, 'missing argument: a row of the segment table'
    1, [{'read'}, seg(1:3), {seg{4}(1:end - 1)}, seg(5:7)], bad, 'the rows of the segment table differ in length'
    1, [{'read'}, seg(1:2), {single(seg{3})}, seg(4:7)], bad, 'a row of the segment table must be a real double array'
    1, rd(0, [], cals, 0, 1, src{:}), bad, whole('the channel count', 1, 2147483647)
    1, rd(nc, 0, 1, 0, 1, src{:}), bad, sprintf('pick 1 (0) is not a channel number from 1 to %d', nc)
    1, rd(nc, [1 2.5], [1 1], 0, 1, src{:}), bad, sprintf('pick 2 (2.5) is not a channel number from 1 to %d', nc)
    1, rd(nc, 1i, 1, 0, 1, src{:}), bad, 'the picks must be a real double array'
    1, rd(nc, [], sparse(cals), 0, 1, src{:}), bad, 'the calibrations must be a real double array'
    1, rd(nc, [], cals, -1, 1, src{:}), bad, whole('the first sample', 0, 2^53)
    1, rd(nc, [], cals, 0, Inf, src{:}), bad, whole('the end sample', 0, 2^53)
    1, rd(nc, [], cals, 0, 1), bad, 'the parts must come as pairs of a file name and its bytes'
    1, rd(nc, [], cals, 0, 1, src{1:end - 1}), bad, 'the parts must come as pairs of a file name and its bytes'
    1, rd(nc, [], cals, 0, raw.n_times, src{1:end - 2}), bad, 'tb_engine_split_raw.fif: entry'
    1, rd(nc, [], cals, 0, 1, two, [], src{3:end}), bad, 'a part''s file name must be a character row'
    1, rd(nc, [], cals, 0, 1, nul, [], src{3:end}), bad, 'a part''s file name holds a NUL character'
    1, rd(nc, [], cals, 0, 1, src{1}, 'x', src{3:end}), bad, 'the bytes in memory must be a uint8 array'
    1, rd(nc, [], cals, 0, 1, src{:}, src{1:2}, 3), bad, 'the parts must come as pairs of a file name and its bytes'
    2, rd(nc, [], cals, 0, 1, src{:}), bad, 'the operation ''read'' gives at most 1 output'
    % a read with a correction (engine/zor_mix.h)
    1, [{'read', struct('A', ones(nc, 1))}, seg, {nc, [], cals, 0, 1}, src], bad, 'the correction must be a struct of A (nchan x k), B (k x nchan) and cals'
    1, [{'read', struct('A', ones(nc, 1), 'B', ones(2, nc), 'cals', cals)}, seg, {nc, [], cals, 0, 1}, src], bad, sprintf('for %d channels', nc)
    1, [{'read', struct('A', ones(nc, 1), 'B', ones(1, nc), 'cals', cals(1:end - 1))}, seg, {nc, [], cals, 0, 1}, src], bad, sprintf('for %d channels', nc)
    1, [{'read', struct('A', single(ones(nc, 1)), 'B', ones(1, nc), 'cals', cals)}, seg, {nc, [], cals, 0, 1}, src], bad, 'the correction''s A must be a real double array'
    1, [{'read', struct('A', NaN(nc, 1), 'B', ones(1, nc), 'cals', cals)}, seg, {nc, [], cals, 0, 1}, src], bad, 'not finite'
    1, [{'read', struct('A', ones(nc, 1), 'B', ones(1, nc), 'cals', 2 * cals)}, seg, {nc, [], cals, 0, 1}, src], bad, 'the calibrations of the picks differ from the correction''s'
    1, [{'read', struct('A', ones(nc, 1), 'B', ones(1, nc), 'cals', cals)}, seg, {nc, 1, cals, 0, 1}, src], bad, 'the calibrations must be one per pick'
    1, [{'read', struct('A', ones(nc, 1), 'B', ones(1, nc), 'cals', cals)}, seg, {nc, [], cals, 0, 1}], bad, 'the parts must come as pairs'
    % epochs
    1, {'epochs', file, 0, 2, 3, 1, 4}, bad, 'missing argument: the calibrations'
    1, {'epochs', two, 0, 2, 3, 1, 4, [1 1]}, bad, 'the file name must be a character row'
    1, {'epochs', file, -1, 2, 3, 1, 4, [1 1]}, bad, whole('the position', 0, 2^53)
    1, {'epochs', file, 0, 0, 3, 1, 4, [1 1]}, bad, whole('the channel count', 1, 2147483647)
    1, {'epochs', file, 0, 2, 0.5, 1, 4, [1 1]}, bad, whole('the sample count', 0, 2^53)
    1, {'epochs', file, 0, 2, 3, 2^31, 4, [1 1]}, 'zor:truncated', 'tb_engine_split_raw.fif'
    1, {'epochs', file, 0, 2, 3, 1, 7, [1 1]}, 'zor:unsupportedType', 'tb_engine_split_raw.fif'
    1, {'epochs', file, 0, 2, 3, 1, 4, [1 1 1]}, bad, 'with 3 calibrations'
    1, {'epochs', file, 0, 2, 3, 1, 4, [1 1], int8(1)}, bad, 'the bytes in memory must be a uint8 array'
    1, {'epochs', file, 0, 2, 3, 1, 4, [1 1], [], 1}, bad, 'the correction must be a struct of A (nchan x k) and B (k x nchan)'
    1, {'epochs', file, 0, 2, 3, 1, 4, [1 1], [], struct('A', ones(3, 1), 'B', ones(1, 3))}, bad, 'for 2 channels'
    1, {'epochs', file, 0, 2, 3, 1, 4, [1 1], [], struct('A', ones(2, 1), 'B', ones(1, 2)), 1}, bad, 'too many arguments for the operation ''epochs'''
    % mix
    1, {'mix', single(ones(2, 3)), struct('A', ones(2, 1), 'B', ones(1, 2))}, bad, 'the data must be a real double array'
    1, {'mix', ones(2, 3), struct('A', ones(2, 1))}, bad, 'the correction must be a struct of A (nchan x k) and B (k x nchan)'
    1, {'mix', ones(2, 3), struct('A', ones(2, 1), 'B', [1 Inf])}, bad, 'not finite'
    1, {'mix', ones(2, 3), struct('A', ones(2, 1), 'B', ones(1, 2)), 1}, bad, 'too many arguments for the operation ''mix'''
    % inverse
    1, {'inverse', single(ones(3, 2)), [], 1, ones(2, 4), [], []}, bad, 'the kernel must be a real double matrix'
    1, {'inverse', ones(3, 2, 2), [], 1, ones(2, 4), [], []}, bad, 'the kernel must be a real double matrix'
    1, {'inverse', zeros(0, 2), [], 0, ones(2, 4), [], []}, bad, 'the kernel must be a real double matrix'
    1, {'inverse', ones(3, 2), {}, 1, ones(2, 4), [], []}, bad, 'the weights must be a real double array'
    1, {'inverse', ones(3, 2), [], 2, ones(2, 4), [], []}, bad, whole('the combine flag', 0, 1)
    1, {'inverse', ones(4, 2), [], 1, ones(2, 4), [], []}, bad, 'a combined kernel must have three rows a source'
    1, {'inverse', ones(3, 2), [1 2], 1, ones(2, 4), [], []}, bad, 'the weights must be one per estimate row, or none'
    1, {'inverse', ones(3, 2), [1 2], 0, ones(2, 4), [], []}, bad, 'the weights must be one per estimate row, or none'
    1, {'inverse', ones(3, 2), [], 1}, bad, 'missing argument: the data'
    1, {'inverse', ones(3, 2), [], 1, single(ones(2, 4)), [], []}, bad, 'the data must be a real double array'
    1, {'inverse', ones(3, 2), [], 1, ones(2, 4, 2, 2), [], []}, bad, 'the data must be a real double array'
    1, {'inverse', ones(3, 2), [], 1, ones(2, 4)}, bad, 'missing argument: the channel rows'
    1, {'inverse', ones(3, 2), [], 1, ones(2, 4), []}, bad, 'missing argument: the epoch'
    1, {'inverse', ones(3, 2), [], 1, ones(2, 4), [], [], 1}, bad, 'too many arguments for data in memory'
    1, {'inverse', ones(3, 2), [], 1, ones(3, 4), [], []}, bad, 'the data must have one row a channel of the kernel'
    1, {'inverse', ones(3, 2), [], 1, ones(3, 4), [1 2 3], []}, bad, 'the channel rows must be one per channel'
    1, {'inverse', ones(3, 2), [], 1, ones(3, 4), [1 4], []}, bad, 'the channel rows must be whole numbers from 1'
    1, {'inverse', ones(3, 2), [], 1, ones(3, 4), [1 1.5], []}, bad, 'the channel rows must be whole numbers from 1'
    1, {'inverse', ones(3, 2), [], 1, ones(2, 4, 3), [], 4}, bad, 'the epoch must be [] or a whole number from 1'
    1, {'inverse', ones(3, 2), [], 1, ones(2, 4, 3), [], [1 2]}, bad, 'the epoch must be [] or a whole number from 1'
    1, {'inverse', ones(3, 2), [], 1, 'readit'}, bad, 'the data must be a matrix or ''read'''
    1, {'inverse', ones(3, 2), [], 1, 'read', seg{:}, nc, 1:3, cals(1:3), 0, 4, src{:}}, bad, ...
       'the read must give one row a channel of the kernel'
    1, {'inverse', ones(3, 2), [], 1, 'read', seg{:}, nc, 1:2, cals(1:2), 0, 4, src{1}}, bad, ...
       'the parts must come as pairs of a file name and its bytes'
    1, {'inverse', ones(3, 2), [], 1, 'read', seg{:}, nc, [1 nc + 1], cals(1:2), 0, 4, src{:}}, bad, ...
       sprintf('pick 2 (%d) is not a channel number from 1 to %d', nc + 1, nc)
    1, {'inverse', ones(3, 2), [], 1, 'read', seg{:}, nc, 1:2, cals(1:2), 0, raw.n_times, src{1:end - 2}}, bad, ...
       'tb_engine_split_raw.fif: entry'
    2, {'inverse', ones(3, 2), [], 1, ones(2, 4), [], []}, bad, 'the operation ''inverse'' gives at most 1 output'
    % encode
    1, {'encode', ones(2, 3) * 1i, [1 1], 4, 3}, bad, 'the samples must be a real double matrix'
    1, {'encode', ones(2, 3, 2), [1 1], 4, 3}, bad, 'the samples must be a real double matrix'
    1, {'encode', single(ones(2, 3)), [1 1], 4, 3}, bad, 'the samples must be a real double matrix'
    1, {'encode', sparse(ones(2, 3)), [1 1], 4, 3}, bad, 'the samples must be a real double matrix'
    1, {'encode', ones(2, 3), 1, 4, 3}, bad, 'the divisors must hold one value a channel'
    1, {'encode', ones(2, 3), [1 1], 7, 3}, bad, 'the data type must be 2, 16 (int16), 3 (int32), 4 (float) or 5 (double)'
    1, {'encode', ones(2, 3), [1 1], 17, 3}, bad, whole('the data type', 0, 16)
    1, {'encode', ones(2, 3), [1 1], 4, 0}, bad, 'the buffer length must be a whole number from 1 to 2147483647'
    1, {'encode', ones(2, 3), [1 1], 4}, bad, 'missing argument: the buffer length'
    1, {'encode', [1 1e6], 1, 2, 3}, 'zor:outOfRange', 'the value of channel 1, column 2 does not fit'
    3, {'encode', ones(2, 3), [1 1], 4, 3}, bad, 'the operation ''encode'' gives at most 2 outputs'
    % encode_epochs
    1, {'encode_epochs', int16(ones(2, 3)), 1, 1, [1 1], 4}, bad, 'the epochs must be a real double or single array'
    1, {'encode_epochs', ones(2, 3, 2, 2), 1, 1, [1 1], 4}, bad, 'the epochs must be a real double or single array'
    1, {'encode_epochs', ones(2, 3) * 1i, 1, 1, [1 1], 4}, bad, 'the epochs must be a real double or single array'
    1, {'encode_epochs', ones(2, 3, 2), 0, 1, [1 1], 4}, bad, whole('the first epoch', 1, 2^53)
    1, {'encode_epochs', ones(2, 3, 2), 2, 2, [1 1], 4}, bad, 'the epochs asked for lie outside the array'
    1, {'encode_epochs', ones(2, 3, 2), 3, 1, [1 1], 4}, bad, 'the epochs asked for lie outside the array'
    1, {'encode_epochs', ones(2, 3, 2), 1, 1, [1 1 1], 4}, bad, 'the multipliers must hold one value a channel'
    1, {'encode_epochs', ones(2, 3, 2), 1, 1, [1 1], 3}, bad, 'the data type must be a whole number from 4 to 5'
    1, {'encode_epochs', ones(2, 3, 2), 1, 1, [1 1], 4, 0}, bad, 'too many arguments for the operation ''encode_epochs'''
    % tree
    1, {'tree'}, bad, 'missing argument: the file'
    1, {'tree', 1}, bad, 'the file must be file_open''s struct'
    1, {'tree', [f f]}, bad, 'the file must be file_open''s struct'
    1, {'tree', rmfield(f, 'bpos')}, bad, 'the file struct lacks its field bpos'
    1, {'tree', setfield(f, 'B', double(f.B))}, bad, 'the kept bytes must be a uint8 array'
    1, {'tree', setfield(f, 'mem', 'abc')}, bad, 'the bytes in memory must be a uint8 array'
    1, {'tree', setfield(f, 'file', two)}, bad, 'the file name must be a character row'
    1, {'tree', setfield(f, 'file', nul)}, bad, 'the file name holds a NUL character'
    1, {'tree', setfield(f, 'len', -1)}, bad, whole('the file length', 0, 2^53)
    1, {'tree', setfield(f, 'kind', f.kind + 0.5)}, bad, 'the tag kinds must hold whole numbers in range'
    1, {'tree', setfield(f, 'fpos', single(f.fpos))}, bad, 'a row of the tag table must be a real double array'
    1, {'tree', f, 1}, bad, 'too many arguments for the operation ''tree'''
    3, {'tree', f}, bad, 'the operation ''tree'' gives at most 2 outputs'
    % info
    1, {'info', f}, bad, 'missing argument: the part'
    1, {'info', f, 'everything', 0}, bad, 'unknown part ''everything'' (meas, nchan, chs, projs, bads or raw)'
    1, {'info', f, ['meas'; 'meas'], 0}, bad, 'the part must be a character row'
    1, {'info', 1, 'meas', 0}, bad, 'the file must be file_open''s struct'
    1, {'info', f, 'meas'}, bad, 'missing argument: the bad-channel rule'
    1, {'info', f, 'meas', 2}, bad, 'the bad-channel rule must be a whole number from 0 to 1'
    1, {'info', f, 'nchan', 1}, bad, 'too many arguments for the part ''nchan'''
    3, {'info', f, 'nchan'}, bad, 'the part ''nchan'' gives at most 2 outputs'
    5, {'info', f, 'meas', 0}, bad, 'the operation ''info'' gives at most 4 outputs'
    1, {'info', f, 'chs', 0}, bad, 'missing argument: the channel records'
    1, {'info', f, 'chs', 0, [0 1]}, bad, 'the channel records must hold whole numbers in range'
    1, {'info', f, 'chs', 0, 1.5}, bad, 'the channel records must hold whole numbers in range'
    1, {'info', f, 'projs', 1e9}, bad, 'the block must be a whole number from 0 to'
    1, {'info', f, 'bads', -1}, bad, 'the block must be a whole number from 0 to'
    2, {'info', f, 'bads', 0}, bad, 'the part ''bads'' gives at most 1 output'
    1, {'info', f, 'raw', 0, [1 2]}, bad, 'the channel count must be one number'
    1, {'info', f, 'raw', -1, 2}, bad, 'the cut tag must be a whole number from 0 to'
    1, {'info', f, 'raw', 0, 'x'}, bad, 'the channel count must be a real double array'
    % kinds
    1, {'kinds', 1}, bad, 'too many arguments for the operation ''kinds'''
    2, {'kinds'}, bad, 'the operation ''kinds'' gives at most 1 output'
    % open, load, check
    1, {'open'}, bad, 'missing argument: the file name'
    1, {'open', 5}, bad, 'the file name must be a non-empty character row'
    1, {'open', two}, bad, 'the file name must be a non-empty character row'
    1, {'open', nul}, bad, 'the file name holds a NUL character'
    1, {'open', file, 2}, bad, whole('the lean flag', 0, 1)
    1, {'open', file, 1i}, bad, 'the lean flag must be a real double array'
    1, {'open', file, 0, 1}, bad, 'too many arguments for the operation ''open'''
    2, {'open', file}, bad, 'the operation ''open'' gives at most 1 output'
    1, {'open', '/no/such/file.fif'}, 'zor:fileNotFound', 'file.fif'
    1, {'load', 'events'}, bad, 'missing argument: the file name'
    1, {'load', ['ev'; 'ts'], file}, bad, 'the reader must be a character row'
    1, {'load', 'nothing', file}, bad, 'unknown reader ''nothing'''
    1, {'load', 'events', two}, bad, 'the file name must be a non-empty character row'
    3, {'load', 'events', file}, bad, 'the operation ''load'' gives at most 2 outputs'
    1, {'check', 'missing'}, bad, 'missing argument: the file'
    1, {'check', 'nothing', f}, bad, 'nothing'
    1, {'check', 'missing', rmfield(f, 'tail')}, bad, 'the file struct lacks its field tail'
    1, {'check', 'missing', setfield(f, 'cut', -1)}, bad, whole('the cut tag', 0, numel(f.kind))
    1, {'check', 'missing', setfield(f, 'tail', 16)}, bad, whole('the tail', 0, 15)
    1, {'check', 'missing', f, 1}, bad, 'too many arguments for the operation ''check'''
    % link, sync
    1, {'link', file}, bad, 'missing argument: the second name'
    1, {'link', two, [file '.x']}, bad, 'the file name must be a character row'
    1, {'link', file, nul}, bad, 'the second name holds a NUL character'
    1, {'link', file, file}, 'zor:writeFailed', 'tb_engine_split_raw.fif: cannot be given the second name'
    2, {'link', file, [file '.x']}, bad, 'the operation ''link'' gives at most 1 output'
    0, {'sync'}, bad, 'missing argument: the file name'
    0, {'sync', two}, bad, 'the file name must be a character row'
    0, {'sync', file, 1}, bad, 'too many arguments for the operation ''sync'''
    1, {'sync', file}, bad, 'the operation ''sync'' gives no output'
    0, {'sync', '/no/such/file.fif'}, 'zor:writeFailed', 'file.fif: cannot be opened to sync it'
    % save, commit
    1, {'tags', 1, 3, 1}, bad, 'missing argument: the values'
    1, {'tags', 1, 3, 1, 1, 2}, bad, 'too many arguments for the operation ''tags'''
    2, {'tags', 1, 3, 1, 1}, bad, 'the operation ''tags'' gives at most 1 output'
    1, {'tags', 1, 3, 1, 1i}, bad, 'the values must be a real double array'
    1, {'tags', 1, 3, 1.5, 1}, bad, 'the counts must hold whole numbers'
    1, {'tags', 1, 10, 1, [1 2]}, bad, 'tags: the counts must add up to the number of values'
    1, {'tags', 1, 35, 1, 1}, bad, 'tags: tag 1 (of kind 1, type 35): a transformation takes 26 values'
    1, {'save', '/no/such/x.fif', uint8(1:3), 1, 0, -1}, bad, 'missing argument: the faults'
    1, {'save', '/no/such/x.fif', 1:3, 1, 0, -1, ''}, bad, 'the bytes must be a uint8 array'
    1, {'save', '/no/such/x.fif', {uint8(1:3), 1:3}, 1, 0, -1, ''}, bad, 'the bytes must be a uint8 array or a cell of them'
    1, {'save', '/no/such/x.fif', uint8(1:3), 2, 0, -1, ''}, bad, 'overwrite must be 0 or 1'
    1, {'save', '/no/such/x.fif', uint8(1:3), 1, true, -1, ''}, bad, 'sync must be a real double array'
    1, {'save', '/no/such/x.fif', uint8(1:3), 1, 0, -2, ''}, bad, 'the write limit must be a whole number'
    1, {'save', '/no/such/x.fif', uint8(1:3), 1, 0, -1, ''}, bad, 'x.fif: the folder /no/such does not exist'
    1, {'save', file, uint8(1:3), 0, 0, -1, ''}, 'zor:fileExists', 'tb_engine_split_raw.fif: the file exists'
    2, {'save', file, uint8(1:3), 0, 0, -1, ''}, bad, 'the operation ''save'' gives at most 1 output'
    1, {'commit', 0, file, file}, bad, 'the files come in threes'
    1, {'commit', 0}, bad, 'the files come in threes'
    1, {'commit', 0, file, two, ''}, bad, 'the file name must be a character row'
    1, {'commit', 0, '/no/such/.x.part', '/no/such/x.fif', ''}, 'zor:writeFailed', 'x.fif: cannot rename the written file into place'
    % the small writers
    1, {'write', 'nothing', 'x.fif', h, h, -1, ''}, bad, ...
       'unknown writer ''nothing'' (events, trans, proj, cov, annotations, fiducials, bem, bem_solution, source_spaces or forward)'
    1, {'write', 'events', two, h, h, -1, '', ev}, bad, 'the file name must be a non-empty char row'
    1, {'write', 'events', nowhere, 1:3, h, -1, '', ev}, bad, 'the file''s head and end must be uint8 arrays'
    1, {'write', 'events', nowhere, h, h, -1, ''}, bad, 'missing argument: the value to write'
    1, {'write', 'events', nowhere, h, h, -1.5, '', ev}, bad, 'the write limit must be a whole number'
    1, {'write', 'events', nowhere, h, h, -1, '', ev, 'overwrite'}, bad, 'x-eve.fif: options come in name-value pairs'
    1, {'write', 'events', nowhere, h, h, -1, '', ev, 3, 1}, bad, 'x-eve.fif: option names must be text'
    1, {'write', 'events', nowhere, h, h, -1, '', ev, 'Colour', 1}, bad, 'x-eve.fif: unknown option ''Colour'''
    1, {'write', 'events', nowhere, h, h, -1, '', ev, 'Overwrite', 2}, bad, 'x-eve.fif: overwrite must be true or false'
    1, {'write', 'events', nowhere, h, h, -1, '', ev, 'sync', [true true]}, bad, 'sync must be true or false'
    1, {'write', 'events', nowhere, h, h, -1, '', [1 0 1.5]}, bad, 'x-eve.fif: events must be an n x 3 matrix'
    1, {'write', 'events', nowhere, h, h, -1, '', [1 0 1]}, bad, 'x-eve.fif: the folder /no/such does not exist'
    1, {'write', 'events', nowhere, h, h, -1, '', int32([1 0 1]), 'sync', true}, bad, 'the folder /no/such does not exist'
    1, {'write', 'trans', nowhere, h, h, -1, '', struct('from', 1, 'to', [1 2], 'trans', eye(4)), eye(4), 1}, ...
       bad, 'trans.to must be a frame code'
    1, {'write', 'trans', nowhere, h, h, -1, '', struct('from', 1, 'to', 2, 'trans', eye(4)), [], 0}, ...
       bad, 'trans.trans cannot be inverted'
    1, {'write', 'proj', nowhere, h, h, -1, '', pj}, bad, 'x-eve.fif: projs(2).col_names must be a cell of names'
    1, {'write', 'cov', nowhere, h, h, -1, '', struct('data', eye(2), 'names', {{'a', 'b', 'c'}})}, ...
       bad, 'cov.names must be a cell of 2 channel names'
    1, {'write', 'cov', nowhere, h, h, -1, '', struct('data', eye(2), 'is_diag', 'x')}, bad, 'cov.is_diag must be true or false'
    2, {'write', 'events', nowhere, h, h, -1, '', ev}, bad, 'the operation ''write'' gives at most 1 output'
    1, {'write', 'annotations', nowhere, h, h, -1, '', 5}, bad, 'x-eve.fif: ann must be a struct as zor_read_annotations returns it'
    1, {'write', 'annotations', nowhere, h, h, -1, '', setfield(ann, 'orig_time', [Inf 0])}, bad, 'ann.orig_time must be []'
    1, {'write', 'annotations', nowhere, h, h, -1, '', setfield(ann, 'onset', [1 1i])}, bad, 'annotations.onset must hold finite numbers'
    1, {'write', 'annotations', nowhere, h, h, -1, '', setfield(ann, 'description', {'a', 2})}, bad, ...
       'annotations.description must be a cell of 2 texts'
    1, {'write', 'annotations', nowhere, h, h, -1, '', ann_rows}, bad, 'x-eve.fif: annotations.ch_names{2} must hold char rows'
    1, {'write', 'fiducials', nowhere, h, h, -1, '', pts}, bad, 'missing argument: the value to write'
    1, {'write', 'fiducials', nowhere, h, h, -1, '', pts, 'MRI'}, bad, ...
       'coord_frame must be a frame code or one of meg, mri, mri_voxel, head, mni_tal, ras, fs_tal, ctf_head, ctf_meg, unknown'
    1, {'write', 'fiducials', nowhere, h, h, -1, '', setfield(pts, {2}, 'kind', 2^31), 4}, bad, 'pts(2).kind must be a whole number'
    1, {'write', 'fiducials', nowhere, h, h, -1, '', setfield(pts, {1}, 'r', true(1, 3)), 4}, bad, 'pts(1).r must hold 3 numbers'
    1, {'write', 'fiducials', nowhere, h, h, -1, '', setfield(pts, {2}, 'coord_frame', 5), 'head'}, bad, ...
       'pts(2).coord_frame is not the frame 4 the points are written in'
    1, {'write', 'bem', nowhere, h, h, -1, '', setfield(surf, 'tris', [1 2 4])}, bad, ...
       'x-eve.fif: surfs(1).tris must be an n x 3 matrix of vertex numbers in 1..3'
    1, {'write', 'bem', nowhere, h, h, -1, '', setfield(surf, 'rr', single([0 0 0; 1 0 0; 0 NaN 0]))}, bad, ...
       'surfs(1).rr must be an n x 3 matrix of finite positions'
    1, {'write', 'bem', nowhere, h, h, -1, '', setfield(surf, 'np', 'x')}, bad, 'surfs(1).np is not a number, but rr has 3 rows'
    1, {'write', 'bem', nowhere, h, h, -1, '', setfield(surf, 'nn', ones(2, 3))}, bad, 'surfs(1).nn must be [] or a 3 x 3 matrix'
    1, {'write', 'bem_solution', nowhere, h, h, -1, '', setfield(bem, 'solution', eye(2))}, bad, ...
       'x-eve.fif: bem.solution must be a real matrix of 3 x 3 for these surfaces'
    1, {'write', 'bem_solution', nowhere, h, h, -1, '', setfield(bem, 'solver', 'openmeeg')}, bad, ...
       'bem.solution must be a real matrix of a vector of 6 values for these surfaces'
    1, {'write', 'bem_solution', nowhere, h, h, -1, '', setfield(bem, 'bem_method', [])}, bad, 'bem.bem_method must be 2'
    1, {'write', 'bem_solution', nowhere, h, h, -1, '', setfield(bem, 'surfs', rmfield(surf, 'sigma'))}, bad, ...
       'bem.surfs must be a struct array of surfaces with id, sigma, coord_frame, rr and tris'
    1, {'write', 'bem_solution', nowhere, h, h, -1, '', bem}, bad, 'x-eve.fif: the folder /no/such does not exist'
    % a raw writer's annotation block
    1, {'annotations', ann, []}, bad, 'missing argument: the file name'
    1, {'annotations', ann, [1 2 3], 'f.fif'}, bad, 'the time origin must be [] or [seconds microseconds]'
    1, {'annotations', setfield(ann, 'duration', [0 -1]), [], 'f.fif'}, bad, ...
       'f.fif: annotations.duration must hold 2 finite durations of at least 0'
    1, {'annotations', struct('onset', 1), [], 'f.fif'}, bad, 'f.fif: annotations must be a struct of onset, duration and description'
    1, {'annotations', ann, [], 'f.fif', 1}, bad, 'too many arguments for the operation ''annotations'''
    2, {'annotations', ann, [], 'f.fif'}, bad, 'the operation ''annotations'' gives at most 1 output'
    1, {'write', 'source_spaces', nowhere, h, h, -1, '', 5, {}, [], write_new_id()}, bad, ...
       'x-eve.fif: src must be a struct array'
    1, {'write', 'forward', nowhere, h, h, -1, '', 5, [], [], struct(), write_new_id()}, bad, ...
       'x-eve.fif: fwd must be a struct as zor_read_forward returns it'
    % the blocks the inverse operator's writer shares with the forward's
    1, {'mne_blocks', 'nothing', 5}, bad, 'unknown part ''nothing'' (src or parent_meas)'
    1, {'mne_blocks', 'src', 5, {}, 'inv.src', 'f.fif', 1}, bad, 'too many arguments for the part ''src'''
    1, {'mne_blocks', 'src', 5, {}, 'inv.src', 'f.fif'}, bad, 'f.fif: inv.src must be a struct array'
    1, {'mne_blocks', 'parent_meas', info, info, [], 'inv.info'}, bad, 'missing argument: the file name'
    % the info writers' measurement info
    1, {'info_write', 'meas'}, bad, 'missing argument: the info'
    1, {'info_write', 'meas', info}, bad, 'missing argument: the file name'
    1, {'info_write', 'meas', info, two}, bad, 'the file name must be a character row'
    1, {'info_write', 5, info, 'f.fif'}, bad, 'the part must be a character row'
    1, {'info_write', 'nothing', info, 'f.fif'}, bad, 'unknown part ''nothing'' (meas, chs or check)'
    1, {'info_write', 'meas', info, 'f.fif', 4, true}, bad, 'missing argument: the inverses'
    1, {'info_write', 'meas', info, 'f.fif', [4 5], true, inv}, bad, 'the data type must be one FIFF type or []'
    1, {'info_write', 'meas', info, 'f.fif', 4.5, true, inv}, bad, 'the data type must be one FIFF type or []'
    1, {'info_write', 'meas', info, 'f.fif', single(4), true, inv}, bad, 'the data type must be a real double array'
    1, {'info_write', 'meas', info, 'f.fif', 4, 2, inv}, bad, 'reset_range must be true or false'
    1, {'info_write', 'meas', info, 'f.fif', 4, [true true], inv}, bad, 'reset_range must be true or false'
    1, {'info_write', 'meas', info, 'f.fif', 4, true, 5}, bad, 'the inverses must be a struct'
    1, {'info_write', 'meas', info, 'f.fif', 4, true, struct()}, bad, ...
       'f.fif: the inverse of info.hpi_results(1).coord_trans is missing'
    1, {'info_write', 'meas', info, 'f.fif', 4, true, setfield(inv, 'ctf_head_t', [])}, bad, ...
       'f.fif: the inverse of info.ctf_head_t is missing'
    1, {'info_write', 'meas', info, 'f.fif', 4, true, setfield(inv, 'dev_head_t', 'x')}, bad, ...
       'f.fif: the inverse of info.dev_head_t is missing'
    1, {'info_write', 'meas', info, 'f.fif', 4, true, setfield(inv, 'hpi', {'x'})}, bad, ...
       'f.fif: the inverse of info.hpi_results(1).coord_trans is missing'
    1, {'info_write', 'meas', info, 'f.fif', 4, true, inv, 1}, bad, 'too many arguments for the operation ''info_write'''
    1, {'info_write', 'check', info, 'f.fif', 4}, bad, 'too many arguments for the part ''check'''
    1, {'info_write', 'chs', info, 'f.fif', 4}, bad, 'too many arguments for the part ''chs'''
    1, {'info_write', 'check', 5, 'f.fif'}, bad, 'f.fif: info must be one struct (as zor_read_info returns it)'
    1, {'info_write', 'chs', badloc, 'f.fif'}, bad, 'f.fif: info.chs(3).loc must hold 12 numbers'
    1, {'info_write', 'meas', badloc, 'f.fif', [], false, inv}, bad, 'f.fif: info.chs(3).loc must hold 12 numbers'
    1, {'info_write', 'check', badproj, 'f.fif'}, bad, ...
       'f.fif: info.projs must be a struct array with desc, kind, active, col_names and data'
    1, {'projs', pj(1), {'a'}, {}, 'info.projs', ''}, bad, 'the channel names and the names stored must be cells of as many names'
    1, {'projs', pj(1), {}, {}, 'info.projs', 'f.fif', 1}, bad, 'too many arguments for the operation ''projs'''
    % numbers
    1, {'numbers'}, bad, 'missing argument: the text'
    1, {'numbers', '1 2'}, bad, 'the text must be a uint8 array'
    1, {'numbers', uint8('1'), 2}, bad, 'too many arguments for the operation ''numbers'''
    4, {'numbers', uint8('1')}, bad, 'the operation ''numbers'' gives at most 3 outputs'
    1, {'numbers', uint8(sprintf('1 2\n3 x'))}, bad, 'numbers: field 4 is not a number'
    1, {'info_write', 'meas', badproj2, '', [], false, inv}, bad, 'fiff_engine: info.projs(2).col_names must be a cell of names'
    % stc, label
    1, {'stc'}, bad, 'missing argument: the file name'
    1, {'stc', two}, bad, 'the file name must be a non-empty character row'
    1, {'label', nul}, bad, 'the file name holds a NUL character'
    1, {'stc', nowhere, 'subject'}, bad, 'x-eve.fif: options come in name-value pairs'
    1, {'label', nowhere, 7, 'x'}, bad, 'x-eve.fif: unknown option (the option is ''subject'')'
    1, {'stc', nowhere, 'subject', ['a'; 'b']}, bad, 'x-eve.fif: subject must be text'
    1, {'stc', nowhere}, 'zor:fileNotFound', 'x-eve.fif: no source-estimate files'
    6, {'stc', nowhere}, bad, 'the operation ''stc'' gives at most 5 outputs'
    2, {'label', nowhere}, bad, 'the operation ''label'' gives at most 1 output'
    2, {'info_write', 'check', info, 'f.fif'}, bad, 'the operation ''info_write'' gives at most 1 output'
  };
  for c = 1:size(cases, 1)
    [n, args, id, text] = cases{c, :};
    ea = failure(@fiff_engine, n, args);
    eb = failure(str2func(mex), n, args);
    what = sprintf('bad call %d (%s)', c, text);
    assert(~isempty(ea.identifier), '%s: the oct-file answered', what);
    assert(strcmp(ea.identifier, id), '%s: the oct-file raised %s: %s', what, ea.identifier, ea.message);
    assert(strncmp(ea.message, 'fiff_engine: ', 13) && ~isempty(strfind(ea.message, text)), ...
           '%s: the oct-file says "%s"', what, ea.message);
    % Octave puts the MEX function's name before the message it raises.
    mb = regexprep(eb.message, ['^' mex ': '], '');
    assert(strcmp(eb.identifier, ea.identifier) && strcmp(mb, ea.message), ...
           '%s: the gateways differ:\n  oct-file: %s %s\n  MEX: %s %s', what, ea.identifier, ea.message, ...
           eb.identifier, mb);
  end
end

function err = failure(fn, n, args)
  % The error of fn(args{:}) with n outputs, or an empty identifier when
  % the call answers.
  err = struct('identifier', '', 'message', '');
  out = cell(1, n);
  try
    [out{:}] = fn(args{:});
  catch e
    err = struct('identifier', e.identifier, 'message', e.message);
  end
end
