function test_hostile_files()
  % Every fixture cut short at many points and with random bytes flipped,
  % through every FIFF command: each call either returns or raises a
  % zor_core: error. A read outside the byte image would crash the session
  % (or, under a checking build, abort it), so getting to the end is the test.
  rand('seed', 3);
  calls = 0;
  for name = {'raw_short.fif', 'raw_int.fif', 'raw_single.fif'}
    B = read_fixture(name{1});
    [kind, ~, sz] = zor_core(7, B, length(B));
    count = find(kind ~= 0, 1, 'last');
    pos = [0 cumsum(16 + double(sz(1:count-1)))];
    n = numel(B);
    images = {};
    for cut = unique([0:15 round(linspace(16, n - 1, 60))])
      images{end+1} = B(1:cut);
    end
    for k = 1:60
      X = B;
      hits = randi(n, 1, randi(8));
      X(hits) = uint8(randi(256, 1, numel(hits)) - 1);
      % Some flips land on size fields, where they do the most harm.
      if mod(k, 2) == 0
        t = randi(count);
        X(pos(t) + 9:min(pos(t) + 12, n)) = uint8(randi(256, 1, 4) - 1);
      end
      images{end+1} = X;
    end
    for i = 1:numel(images)
      calls = calls + hammer(images{i}, pos, kind(1:count));
    end
  end
  assert(calls > 10000);
end

function calls = hammer(X, orig_pos, orig_kind)
  % All FIFF commands over X, at the positions of the original file and at
  % those the listing of X itself gives.
  calls = 0;
  [kind, ~, sz] = zor_core(7, X, length(X));
  count = find(kind ~= 0, 1, 'last');
  if isempty(count)
    count = 0;
  end
  mine = [0 cumsum(16 + double(sz(1:max(count, 1) - 1)))];
  mine = mine(1:count);
  lists = {orig_pos, orig_pos(orig_kind == 203), orig_pos(orig_kind == 300), ...
           orig_pos(orig_kind == 3415), mine, mine(end:-1:max(1, end - 3)), ...
           orig_pos(end) + [0 0.5 7.9], length(X) - [1 16 17]};
  try_call(@() zor_core(1, X));
  calls = 1;
  for L = lists
    p = L{1};
    if isempty(p)
      continue;
    end
    for cmd = [8 11 12 13 14 15 16 17 18 19 20 21 22]
      try_call(@() zor_core(cmd, X, p));
    end
    try_call(@() zor_core(10, X, p, ones(1, numel(p))));
    first = p(1);
    if first >= 0 && first + 17 <= numel(X)
      try_call(@() zor_core(6, X(first + 17:end)));
    end
    [~, ~, k8, ~, co] = try_call(@() zor_core(8, X, p));
    if ~isempty(k8)
      try_call(@() zor_core(9, double([k8; co])));
    end
    calls = calls + 17;
  end
end

function varargout = try_call(f)
  varargout = cell(1, max(nargout, 1));
  try
    [varargout{:}] = f();
  catch err
    if ~strncmp(err.identifier, 'zor_core:', 9)
      rethrow(err);
    end
  end
end
