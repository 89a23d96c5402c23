#!/usr/bin/env bash
# Tests the Octave package as a user gets it: makes the tarball, installs it
# with `pkg install` into a temporary prefix in a fresh octave-cli, loads it in
# another fresh octave-cli and runs the key cases from an unrelated folder
# against the installed module (file check and listing of a fixture, the
# channel records of command 8, a render with command 26, `help zor_core`,
# the zero-argument usage text), then removes it with `pkg uninstall`.
# The package lists, prefixes and HOME all live in a temporary folder, so
# nothing of the machine's or the user's Octave set-up changes.
# Usage: scripts/test-package.sh
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
tarball=$(scripts/make-package.sh "$root/build")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/home" "$tmp/work" "$tmp/checks"
setup="pkg('prefix', '$tmp/pkg', '$tmp/arch'); pkg('local_list', '$tmp/octave_packages'); pkg('global_list', '$tmp/octave_packages_global');"
run_octave() {
  (cd "$tmp/work" && HOME="$tmp/home" octave-cli --no-gui --norc --no-history --eval "$1")
}

# The machine's own package lists, to show afterwards that they did not change.
global_list=$(octave-cli --no-gui --norc --eval "disp(pkg('global_list'))" 2>/dev/null)
lists_digest() { cat "$global_list" "$HOME/.octave_packages" 2>/dev/null | md5sum; }
lists_before=$(lists_digest)

echo "== package: install $(basename "$tarball") into $tmp"
if ! run_octave "$setup pkg('install', '-local', '-verbose', '$tarball'); pkg('list');" \
    >"$tmp/install.log" 2>&1; then
  cat "$tmp/install.log"
  echo "pkg install failed" >&2
  exit 1
fi
# The transcript's key lines: unpacking, the compile and link flags, the
# installed files and the package list.
grep -E "^untar|^CXXFLAGS=|mkoctfile --verbose --mex|^copyfile|Package Name|zor_core  \|" "$tmp/install.log" |
  sed -E 's/ (gateway|bigendian|fiff|volume)\/[A-Za-z0-9_]+\.cpp//g'

cat >"$tmp/checks/check_installed.m" <<'EOF'
function check_installed(root, prefix)
  % The key cases against the installed module, run from a folder that holds
  % nothing of the repo.
  fixtures = fullfile(root, 'tests', 'fixtures');
  where = which('zor_core');
  check(strncmp(where, prefix, numel(prefix)) && numel(where) > 4 && ...
        strcmp(where(end-3:end), '.mex'), ['zor_core resolves to ' where]);
  check(isempty(strfind(path(), root)), 'the repo is on the path');
  printf('zor_core is %s\n', where);

  % File check and tag listing of an MNE-written file.
  fid = fopen(fullfile(fixtures, 'raw_short.fif'), 'r');
  B = fread(fid, Inf, 'uint8=>uint8')';
  fclose(fid);
  L = zor_core(1, B);
  check(isa(L, 'int32') && isequal(size(L), [1 1]) && L == 1, 'file check of raw_short.fif');
  check(zor_core(1, B(2:end)) == 0, 'file check of a shifted image');
  [kind, type, sz, next] = zor_core(7, B, length(B));
  for a = {kind, type, sz, next}
    check(isa(a{1}, 'int32') && isequal(size(a{1}), [1 10000]), 'listing outputs int32 1x10000');
  end
  n = find(kind, 1, 'last');
  pos = [0 cumsum(16 + double(sz(1:n-1)))];
  check(kind(1) == 100 && type(1) == 31 && sz(1) == 20, 'listing starts with the file id');
  check(pos(n) + 16 + double(sz(n)) == length(B), 'listed tags cover the whole file');
  check(all(kind(n+1:end) == 0) && all(sz(n+1:end) == 0), 'zeros behind the last tag');
  % Every listed header is the one stored at its position.
  be = @(bytes) double(swapbytes(typecast(uint8(bytes(:)), 'int32')));
  for k = [1 2 n]
    check(isequal(be(B(pos(k) + (1:16))), double([kind(k); type(k); sz(k); next(k)])), ...
          sprintf('header of tag %d', k));
  end
  printf('listing: %d tags over %d bytes\n', n, length(B));

  % Command 8 on the channel-information tags (kind 203).
  ch = pos(kind(1:n) == 203);
  check(numel(ch) == 6, 'six channel-information tags');
  [scan, logno, chkind, cal, coil, loc, unit, name] = zor_core(8, B, ch);
  check(isa(scan, 'int32') && isequal(size(scan), [1 6]), 'ScanNo int32 1x6');
  check(isa(chkind, 'int32') && isequal(double(chkind), [1 1 1 2 2 3]), 'channel kinds');
  check(isa(coil, 'int32') && isequal(double(coil(1:3)), [3024 3012 3012]), 'coil types');
  check(isa(cal, 'single') && isequal(size(cal), [2 6]), 'cal single 2x6');
  check(isequal(cal(1, :), single([1 0.5 0.5 1 1 1])), 'ranges');
  check(isequal(cal(2, :), single([1e-13 2e-12 2e-12 1e-6 1e-6 1])), 'calibrations');
  check(isa(loc, 'single') && isequal(size(loc), [12 6]), 'pos single 12x6');
  check(isequal(double(loc(1:3, 2)), double(single([0.02; -0.02; 0.05]))), 'location of channel 2');
  check(isa(unit, 'int32') && isequal(size(unit), [2 6]), 'unit int32 2x6');
  check(isa(name, 'int8') && isequal(size(name), [8 6]), 'name int8 8x6');
  check(strcmp(char(name(:, 1)'), 'MEG 0111') && strcmp(char(name(1:7, 4)'), 'EEG 001'), ...
        'channel names');
  % Each record against the bytes read independently of the module.
  % Floats are compared bit for bit (unused locations may hold NaN).
  bits = @(bytes) swapbytes(typecast(uint8(bytes(:)), 'uint32'));
  for i = 1:numel(ch)
    r = B(ch(i) + 16 + (1:88));
    check(isequal(be(r(1:12)), double([scan(i); logno(i); chkind(i)])), 'ScanNo, LogNo, kind');
    check(isequal(bits(r(13:20)), typecast(cal(:, i), 'uint32')) && be(r(21:24)) == coil(i), 'range, cal, coil');
    check(isequal(bits(r(25:72)), typecast(loc(:, i), 'uint32')), 'location');
    check(isequal(be(r(73:80)), double(unit(:, i))), 'unit and multiplier');
    check(isequal(typecast(r(81:88), 'int8')(:), name(:, i)), 'name bytes');
  end
  first = zor_core(8, B, ch);
  check(isequal(first, scan), 'command 8 with one output requested');
  printf('command 8: %d channel records (%s)\n', numel(ch), strjoin(deblank(cellstr(char(name'))), ', '));

  % Command 26: a 4x4x6 volume, zero but for the slice z = 3 (100); no
  % rotation, unit voxels. Rays at X, Y in 1..3 hit at depth 3; X or Y = 4
  % and X = 3.5 never reach a sample.
  V = zeros(4, 4, 6, 'int16');
  V(:, :, 3) = 100;
  X = [1 2 3 3.5 4];
  Y = [1 2 3 4];
  hit = false(5, 4);
  hit(1:3, 1:3) = true;
  [img, depth] = zor_core(26, V, [1 1 1], X, Y, 1, 100, [0 0 0], 0);
  check(isa(img, 'double') && isa(depth, 'double') && isequal(size(img), [5 4]) && ...
        isequal(size(depth), [5 4]), 'render outputs double 5x4');
  check(all(depth(hit) == 3) && all(depth(~hit) == -2000), 'depth image');
  check(all(img(hit) == 100) && all(img(~hit) == 0), 'mean image, L = 1');
  img2 = zor_core(26, V, [1 1 1], X, Y, 2, 100, [0 0 0], 0);
  check(all(img2(hit) == 50) && all(img2(~hit) == 0), 'mean image, L = 2');
  [img3, depth3] = zor_core(26, V, [1 1 1], X, Y, 1, 101, [0 0 0], 0);
  check(all(img3(:) == 0) && all(depth3(:) == -2000), 'threshold above every voxel');
  printf('command 26: depth 3 where the rays meet the slice, mean 100 (L = 1) and 50 (L = 2)\n');

  % help zor_core: the reference names every command number.
  text = evalc('help zor_core');
  named = [];
  for t = regexp(text, '(?m)^\s*COMMANDS?\s+(\d+)(?:-(\d+))?', 'tokens')
    lo = str2double(t{1}{1});
    hi = lo;
    if numel(t{1}) > 1 && ~isempty(t{1}{2})
      hi = str2double(t{1}{2});
    end
    named = [named lo:hi];
  end
  check(isequal(unique(named), 1:26), ['help names commands ' mat2str(unique(named))]);
  check(~isempty(regexp(text, '(?m)^\s*PROBES \(v < 1\)', 'once')), 'help names the probes');
  for k = [1 6:10 14 15 20:26]
    check(~isempty(strfind(text, sprintf('zor_core(%d,', k))), sprintf('calling form of %d', k));
  end
  printf('help zor_core: %d lines, names the probes and commands 1 to 26\n', ...
         numel(strsplit(strtrim(text), "\n")));

  % The toolbox readers resolve to the package and read the fixture as the
  % module's own commands decode it.
  for name = {'zor_read_info', 'zor_raw_open', 'zor_raw_read', 'zor_find_events'}
    w = which(name{1});
    check(strncmp(w, prefix, numel(prefix)) || ~isempty(strfind(w, fullfile('pkg', 'zor_core'))), ...
          [name{1} ' resolves to ' w]);
    check(~isempty(strfind(evalc(['help ' name{1}]), 'Example')), ['help ' name{1}]);
  end
  % The toolbox reads through its engine, built by the install into the
  % package's private folder (there is no other path to the samples).
  engine = fullfile(fileparts(which('zor_raw_open')), 'private', 'fiff_engine.oct');
  check(numel(dir(engine)) == 1, ['the engine at ' engine]);
  check(exist('fiff_engine') == 0, 'the engine is visible outside the toolbox');
  check(isempty(dir(fullfile(fileparts(which('zor_core')), 'fiff_engine*'))), ...
        'the engine left beside zor_core.mex');
  printf('engine: %s\n', engine);
  % The EEGLAB plug-in's folder is in the package, off the path, for users
  % to copy into EEGLAB's plugins/.
  plugin = fullfile(fileparts(which('zor_raw_open')), 'eeglab', 'zor');
  for name = {'eegplugin_zor', 'pop_zor_fif'}
    check(exist(fullfile(plugin, [name{1} '.m']), 'file') == 2, [name{1} '.m in ' plugin]);
    check(exist(name{1}) == 0, [name{1} ' is on the path without EEGLAB''s plugins/']);
  end
  printf('EEGLAB plug-in: %s\n', plugin);
  raw = zor_raw_open(fullfile(fixtures, 'raw_short.fif'));
  check(raw.info.nchan == 6 && isequal(raw.info.ch_names{1}, 'MEG 0111') && raw.n_times == 200, ...
        'zor_raw_open of raw_short.fif');
  [data, times] = zor_raw_read(raw, 11, 60, [4 1]);
  bufs = pos(kind(1:n) == 300);
  stored = reshape(double(zor_core(11, B, bufs)), 6, []);
  cals = double(cal(1, :)) .* double(cal(2, :));
  check(isequal(data, stored([4 1], 11:60) .* cals([4 1])'), 'zor_raw_read of samples 11 to 60');
  check(isequal(times, (10:59) / 100), 'times of samples 11 to 60');
  ev = zor_find_events(raw);
  check(isequal(ev(:, 1)', [50 100 150]), 'events of raw_short.fif');
  printf('toolbox: zor_raw_open, zor_raw_read and zor_find_events read raw_short.fif from the package\n');

  % The zero-argument call still prints its usage text and returns the banner.
  printed = evalc('s = zor_core();');
  lines = strsplit(printed, "\n");
  check(numel(lines) == 57 && isempty(lines{end}) && strcmp(lines{1}, 'USAGE'), 'usage text');
  check(ischar(s) && strncmp(s, sprintf('A program for Neuromagnetometer, VectorView \n'), 45), ...
        'banner');
end

function check(ok, what)
  if ~ok
    error('check_installed:failed', 'FAILED: %s', what);
  end
end
EOF

echo "== package: load and run from $tmp/work"
run_octave "$setup pkg('load', 'zor_core'); addpath('$tmp/checks'); check_installed('$root', '$tmp/arch');"
mex=$(find "$tmp/arch" -name zor_core.mex)
tests/check_exports.sh "$mex"

echo "== package: uninstall"
run_octave "$setup pkg('uninstall', '-local', 'zor_core'); assert(isempty(pkg('list'))); assert(isempty(which('zor_core')));"
if [ -n "$(find "$tmp/pkg" "$tmp/arch" -name 'zor_core*' 2>/dev/null)" ]; then
  echo "pkg uninstall left files behind" >&2
  exit 1
fi
if [ "$(lists_digest)" != "$lists_before" ]; then
  echo "the machine's package lists changed ($global_list, ~/.octave_packages)" >&2
  exit 1
fi
echo "package installed, used from another folder and removed"
