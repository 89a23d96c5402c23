function test_fixture_listing()
  % Files written by MNE-Python: the file check answers 1 and the tag listing
  % matches the tag sequence MNE itself reads (kind, type, size, in order).
  for name = {'raw_short.fif', 'raw_int.fif', 'raw_single.fif'}
    B = read_fixture(name{1});
    assert(zor_core(1, B), int32(1));
    [kind, type, size] = zor_core(7, B, length(B));
    mne = mne_view(name{1}, 'tags').tags;
    n = rows(mne);
    assert(n > 10 && n < 10000);
    got = double([kind(1:n); type(1:n); size(1:n)])';
    assert(got, mne(:, 1:3), 0);
    assert(all(kind(n+1:end) == 0) && all(size(n+1:end) == 0));
    % Positions from the listing are where MNE found each tag.
    pos = [0 cumsum(16 + double(size(1:n-1)))];
    assert(pos', mne(:, 4));
  end
end
