function build_zor_core(outdir)
% BUILD_ZOR_CORE  Build the zor_core MEX module for MATLAB (64-bit Linux).
%
%   build_zor_core            builds <repo>/build/matlab/zor_core.mexa64
%   build_zor_core(outdir)    builds outdir/zor_core.mexa64
%
%   Compiles the module's sources (gateway/, bigendian/, fiff/, volume/, as
%   the lists sources/module.list and sources/kernels.list name them) with
%   MATLAB's mex compiler:
%     -compatibleArrayDims   32-bit sizes and dimension vectors, the form of
%                            the host interface the module is written for
%     CXXFLAGS               -std=c++17 -O2 -ffp-contract=off -fno-fast-math
%                            -fvisibility=hidden: no fused multiply-adds, so
%                            results are bit-exact to the order of operations
%     LINKEXPORT(VER)        gateway/zor_core.map, so the module exports only
%                            mexFunction, under the version node MEX
%     -pthread               the renderer traces rays on all cores
%   and copies the help file package/inst/zor_core.m beside the module, so
%   that "help zor_core" answers once outdir is on the path. It then builds
%   the toolbox's engine, <repo>/toolbox/private/fiff_engine.mexa64 (engine/
%   and the kernels of bigendian/ and fiff/, same flags and version script,
%   linked with zlib, which decompresses gzipped files),
%   which the toolbox's readers call and say so when it is missing:
%
%     addpath(fullfile(repo, 'build', 'matlab'));
%     help zor_core
%     L = zor_core(1, B);
%
%   The same sources, include folders, flags and version script build the
%   Octave module (scripts/build-octave.sh, the Octave package) and the
%   CMake build.

root = fileparts(fileparts(mfilename('fullpath')));
if nargin < 1
  outdir = fullfile(root, 'build', 'matlab');
end
if ~exist(outdir, 'dir')
  mkdir(outdir);
end

folders = {'gateway', 'bigendian', 'fiff', 'volume'};
includes = cellfun(@(d) ['-I' fullfile(root, d)], folders, 'UniformOutput', false);
sources = listed(root, {'module', 'kernels'});

map = fullfile(root, 'gateway', 'zor_core.map');
export = ['-Wl,--version-script,"' map '"'];
mex('-compatibleArrayDims', '-outdir', outdir, '-output', 'zor_core', ...
    'CXXFLAGS=$CXXFLAGS -std=c++17 -O2 -ffp-contract=off -fno-fast-math -fvisibility=hidden -pthread', ...
    ['LINKEXPORT=' export], ['LINKEXPORTVER=' export], ...
    'LDFLAGS=$LDFLAGS -pthread', ...
    includes{:}, sources{:});

copyfile(fullfile(root, 'package', 'inst', 'zor_core.m'), outdir);
fprintf('built %s\n', fullfile(outdir, ['zor_core.' mexext]));

% The toolbox's engine, fiff_engine: its MEX gateway and file-reading core
% (engine/) over the kernels it shares with the module (bigendian/, fiff/),
% built into the toolbox's private folder, where only the toolbox finds it.
engine = listed(root, {'engine_mex', 'engine', 'kernels'});
private = fullfile(root, 'toolbox', 'private');
mex('-compatibleArrayDims', '-outdir', private, '-output', 'fiff_engine', ...
    'CXXFLAGS=$CXXFLAGS -std=c++17 -O2 -ffp-contract=off -fno-fast-math -fvisibility=hidden -pthread', ...
    ['LINKEXPORT=' export], ['LINKEXPORTVER=' export], ...
    'LDFLAGS=$LDFLAGS -pthread', ...
    ['-I' fullfile(root, 'engine')], ['-I' fullfile(root, 'bigendian')], ['-I' fullfile(root, 'fiff')], ...
    engine{:}, '-lz');
fprintf('built %s\n', fullfile(private, ['fiff_engine.' mexext]));
end

function files = listed(root, lists)
% The sources of the given lists (sources/<name>.list: one path a line,
% from the repo's root), the lists every build reads, as full paths.
files = {};
for i = 1:numel(lists)
  name = fullfile(root, 'sources', [lists{i} '.list']);
  if ~exist(name, 'file')
    error('zor:fileNotFound', 'build_zor_core: the source list %s is missing', name);
  end
  paths = regexp(fileread(name), '\S+', 'match');
  for j = 1:numel(paths)
    files{end+1} = fullfile(root, paths{j}); %#ok<AGROW>
  end
end
end
