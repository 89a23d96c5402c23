function img = demo_traces_png(file, traces, colors, height)
  % Draws traces (one row each) one above the other into an RGB image and
  % writes it as a PNG, without a graphics toolkit: each trace gets a lane
  % of HEIGHT pixels, scaled to its own range, and each pixel column shows
  % the span of the samples that fall into it (the min-max envelope a raw
  % browser draws). colors is n x 3 (0..1). The image is returned too.
  if nargin < 4
    height = 40;
  end
  [n, m] = size(traces);
  width = min(1200, max(m, 2));
  img = ones(n * height, width, 3);
  col = min(width, floor((0:m - 1) * width / m) + 1);
  for r = 1:n
    x = traces(r, :);
    lo = min(x);
    hi = max(x);
    if ~(hi > lo)
      hi = lo + 1;
    end
    % Pixel rows for the samples, 2 pixels of margin in the lane.
    y = round((hi - x) / (hi - lo) * (height - 5)) + 3 + (r - 1) * height;
    top = accumarray(col(:), y(:), [width 1], @min, NaN);
    bot = accumarray(col(:), y(:), [width 1], @max, NaN);
    % Join each column to the last sample of the one before, so the trace
    % has no gaps.
    last = [find(diff(col)) m];
    here = col(last);
    join = y(last(1:end - 1));
    top(here(2:end)) = min(top(here(2:end)), join(:));
    bot(here(2:end)) = max(bot(here(2:end)), join(:));
    for c = find(~isnan(top))'
      img(top(c):bot(c), c, :) = repmat(reshape(colors(r, :), 1, 1, 3), bot(c) - top(c) + 1, 1);
    end
    if r < n
      img(r * height, :, :) = 0.85;
    end
  end
  imwrite(img, file);
end
