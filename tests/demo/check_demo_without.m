function check_demo_without(file, outdir, package, path)
% CHECK_DEMO_WITHOUT  The demo on a machine that lacks one plotting tool.
%   check_demo_without(file, outdir, package, path) runs zor_demo on FILE,
%   which it would draw, with PATH as the search path for programs (made
%   by scripts/test-demo.sh with one program left out), and fails unless
%   the demo stops with the error zor_demo:plotTools naming PACKAGE and
%   leaves no picture in OUTDIR (a folder without pictures, made here when
%   missing): a missing tool is a missing set-up step, never a worse
%   picture.
setenv('PATH', path);
if ~exist(outdir, 'dir')
  mkdir(outdir);
end
assert(isempty(dir(fullfile(outdir, '*.png'))), 'check_demo_without: %s must hold no picture', outdir);
try
  evalc('zor_demo(file, outdir)');
  caught = [];
catch caught
end
assert(~isempty(caught), 'the demo of %s ran to its end without %s', file, package);
assert(strcmp(caught.identifier, 'zor_demo:plotTools'), 'the demo of %s failed otherwise: %s (%s)', ...
       file, caught.message, caught.identifier);
assert(~isempty(strfind(caught.message, package)), 'the error does not name %s: %s', package, caught.message);
assert(isempty(dir(fullfile(outdir, '*.png'))), 'the demo of %s left a picture without %s', file, package);
[~, name, ext] = fileparts(file);
fprintf('demo check: %s%s without %s: stops with "%s"\n', name, ext, package, caught.message);
end
