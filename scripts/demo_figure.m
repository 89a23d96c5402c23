function h = demo_figure(width, height)
% DEMO_FIGURE  An invisible figure for one of the demo's plots.
%   h = demo_figure(width, height) opens a figure that DEMO_PRINT_PNG
%   writes as a PNG of width x height pixels, each rounded up to a multiple
%   of 25 (print goes through PostScript, whose page is whole points: 25
%   pixels at 100 dpi are 18 points). In Octave the plots are drawn
%   by the gnuplot toolkit, which needs no display, and written by print,
%   which needs Ghostscript for PNG; when either program is missing this
%   fails (zor_demo:plotTools) naming the Debian package to install,
%   rather than drawing something worse.
if exist('OCTAVE_VERSION', 'builtin')
  missing = {};
  if ~any(strcmp(available_graphics_toolkits(), 'gnuplot')) || isempty(file_in_path(getenv('PATH'), 'gnuplot'))
    missing{end + 1} = 'gnuplot-nox (the gnuplot program, which draws the plots without a display)';
  end
  if isempty(file_in_path(getenv('PATH'), 'gs'))
    missing{end + 1} = 'ghostscript (the gs program, which Octave''s print needs to write a PNG)';
  end
  if ~isempty(missing)
    error('zor_demo:plotTools', ['the demo cannot draw its plots: missing %s; ' ...
          'install with scripts/setup.sh (as root)'], strjoin(missing, ' and '));
  end
  quiet = warning('off', 'Octave:gnuplot-graphics');   % its notice that qt is recommended
  graphics_toolkit('gnuplot');
  warning(quiet);
end
width = 25 * ceil(width / 25);
height = 25 * ceil(height / 25);
h = figure('visible', 'off', 'color', 'w', 'position', [0 0 width height], ...
           'paperunits', 'inches', 'paperposition', [0 0 width height] / 100, ...
           'papersize', [width height] / 100);
end
