function images = tb_damaged_images(B, ncuts, nflips)
  % Damaged copies of the FIFF image B (uint8 row) for the hostile-file
  % tables: B cut short at 0, 16 and 36 bytes and at NCUTS points spread
  % over the rest, and NFLIPS copies with one to four random bytes changed
  % and one word more in a random tag: its kind, type or size (half of
  % them), or one of the last words of its payload (where matrix trailers
  % and the ends of texts are). Uses the caller's seed of rand.
  [kind, ~, sz] = zor_core(7, B, numel(B));
  count = find(kind ~= 0, 1, 'last');
  sz = double(sz(1:count));
  pos = [0 cumsum(16 + sz(1:count - 1))];
  n = numel(B);
  images = {};
  for cut = unique([0 16 36 round(linspace(40, n - 1, ncuts))])
    images{end + 1} = B(1:cut);
  end
  for k = 1:nflips
    X = B;
    hits = randi(n, 1, randi(4));
    X(hits) = uint8(randi(256, 1, numel(hits)) - 1);
    t = randi(count);
    if rand() < 0.5
      at = pos(t) + 4 * randi(3) + (-3:0);                    % kind, type or size
    else
      at = pos(t) + 16 + sz(t) - 4 * randi(min(4, max(1, floor(sz(t) / 4)))) + (0:3);  % a trailer word
    end
    at = at(at >= 1 & at <= n);
    X(at) = uint8(randi(256, 1, numel(at)) - 1);
    images{end + 1} = X;
  end
end
