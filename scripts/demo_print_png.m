function demo_print_png(h, png)
% DEMO_PRINT_PNG  Write a figure made by DEMO_FIGURE as a PNG and close it.
%   demo_print_png(h, png) prints figure h at 100 dots per inch, so the
%   picture has the pixel size given to DEMO_FIGURE. Errors propagate: a
%   plot that cannot be printed is not drawn some other way.
closer = onCleanup(@() close(h));
print(h, '-dpng', '-r100', png);
end
