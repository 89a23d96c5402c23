function check_demo_pictures(outdir)
% CHECK_DEMO_PICTURES  The demo on files of each kind that it draws, checked.
%   check_demo_pictures(outdir) runs zor_demo on the bundled sample, on a
%   recording with every channel type, on an evoked file, on a BEM file
%   and on an event list, writing into OUTDIR, and fails unless every
%   picture it announces is a PNG of the size the demo asks print for,
%   with axes drawn (long straight dark lines: the box of a plot; a
%   picture drawn pixel by pixel has none), and unless the text names what
%   it should (channel kinds by name, the raw view's scales, events and
%   annotations, sample numbers with the numbering they count in, and for
%   a recording MNE-Python's verdict that the cropped copy written by
%   zor_raw_save agrees with the original). It prints one line per file
%   checked; anything else on the output (a gnuplot error, a warning) is
%   for scripts/test-demo.sh to catch.
here = fileparts(mfilename('fullpath'));
root = fullfile(here, '..', '..');
addpath(fullfile(root, 'tests', 'octave'));      % tb_fixture
cases = {
  % file                                      pictures   text it must hold
  % Sample numbers name their numbering: FIFF's (from first_samp: 0 in
  % the sample, 250 in the recording of every type) or the recording's
  % own, counted from 1 at its first sample, as zor_raw_save takes them;
  % MNE-Python's reading of the copy gives the same FIFF numbers.
  fullfile(root, 'tests', 'fixtures', 'raw_short.fif'), {'raw_raw_short.png'}, ...
      {'3 events and 0 annotations marked', 'grad 2000 fT/cm', 'STIM ', ...
       'recording: FIFF samples 0 to 199 (first_samp to last_samp; 200 samples, 2.000 s)', ...
       'the first at FIFF sample 50 (sample 51 of the recording, counted from 1)', ...
       'with zor_raw_save: samples 51 to 150 of the recording, counted from 1 (FIFF samples 50 to 149;', ...
       'MNE-Python reads the copy: 6 channels, FIFF samples 50 to 149,', ...
       'the copy and the original agree: 600 samples exactly'}
  tb_fixture('tb_demo_kinds_raw.fif'), {'raw_tb_demo_kinds_raw.png'}, ...
      {'13 events and 2 annotations marked', 'REF_MEG ', 'MISC ', 'SEEG ', 'GOF ', 'QUAT_0 ', ...
       'ref_meg 2000 fT', 'recording: FIFF samples 250 to 6249 (first_samp to last_samp; 6000 samples', ...
       '2 annotations (onsets in s from FIFF sample 0): BAD_movement at 2.500 s', ...
       'the first at FIFF sample 450 (sample 201 of the recording, counted from 1)', ...
       'with zor_raw_save: samples 1501 to 4500 of the recording, counted from 1 (FIFF samples 1750 to 4749;', ...
       'MNE-Python reads the copy: 28 channels, FIFF samples 1750 to 4749,', ...
       'the copy and the original agree: 84000 samples exactly'}
  tb_fixture('tb_evoked-ave.fif'), arrayfun(@(k) sprintf('evoked_tb_evoked-ave_%d.png', k), 1:4, 'UniformOutput', false), ...
      {'panels mag, grad, eeg, eog'}
  tb_fixture('tb_bem3-bem.fif'), {'bem_tb_bem3-bem.png'}, {'3 BEM surfaces'}
  tb_fixture('tb_events-eve.fif'), {}, {'== event list: 5 events, FIFF samples 5 to 2147483647'}
};
for c = 1:size(cases, 1)
  [file, pngs, needs] = cases{c, :};
  for k = 1:numel(pngs)
    if exist(fullfile(outdir, pngs{k}), 'file')
      delete(fullfile(outdir, pngs{k}));
    end
  end
  text = evalc('zor_demo(file, outdir)');
  for k = 1:numel(needs)
    assert(~isempty(strfind(text, needs{k})), 'demo of %s: the output lacks "%s"', file, needs{k});
  end
  % No channel kind printed as a bare number in the toolbox's summary.
  bare = regexp(text, '\n  \d+ +\d+ channels:', 'match', 'once');
  assert(isempty(bare), 'demo of %s: a channel kind without a name: %s', file, strtrim(bare));
  for k = 1:numel(pngs)
    png = fullfile(outdir, pngs{k});
    assert(~isempty(strfind(text, ['wrote ' png])), 'demo of %s: it did not announce %s', file, png);
    check_png(png, expected_size(pngs{k}, text));
  end
  [~, name, ext] = fileparts(file);
  copied = '';
  if ~isempty(strfind(text, 'the copy and the original agree'))
    copied = '; MNE-Python reads the cropped copy as the original';
  end
  fprintf('demo check: %s%s: %d picture(s) with axes, at their sizes%s\n', name, ext, numel(pngs), copied);
end

% The source estimate: of an evoked file and an operator given, and of
% the inputs it makes itself (an operator made by zor_make_inverse).
% {arguments after OUTDIR, picture, text it must hold}
sources = {
  {tb_fixture('tb_inv-ave.fif'), tb_fixture('tb_inv_loose-inv.fif')}, 'sources_tb_inv_loose-inv.png', ...
      {'orientation loose (0.2)', 'MEG and EEG', 'the whitener''s rank: ', 'its peak: '}
  {}, 'sources_demo.png', ...
      {'made by zor_make_inverse', '1284 sources in 2 source spaces', 'orientation loose (0.2); 364 channels', ...
       'its peak: ', 'left hemisphere'}
};
for c = 1:size(sources, 1)
  [args, pngname, needs] = sources{c, :};
  png = fullfile(outdir, pngname);
  if exist(png, 'file')
    delete(png);
  end
  text = evalc('zor_demo_sources(outdir, args{:})');
  for k = 1:numel(needs)
    assert(~isempty(strfind(text, needs{k})), 'source demo %d: the output lacks "%s"', c, needs{k});
  end
  assert(~isempty(strfind(text, ['wrote ' png])), 'source demo %d: it did not announce %s', c, png);
  check_png(png, [1200 800]);
  fprintf('demo check: source estimate %d: its peak and a picture with axes, at its size\n', c);
end
end

function wh = expected_size(png, text)
% The size the demo asks for: the raw view and the BEM views are fixed;
% an evoked plot has a panel of 175 pixels per channel type, plus 100.
if strncmp(png, 'raw_', 4)
  wh = [1200 800];
elseif strncmp(png, 'bem_', 4)
  wh = [1200 450];
else
  panels = regexp(text, ['wrote [^\n]*' regexptranslate('escape', png) '[^\n]*\(panels ([^)]*)\)'], 'tokens', 'once');
  assert(~isempty(panels), 'no panel list for %s', png);
  wh = [900 175 * numel(strsplit(panels{1}, ', ')) + 100];
end
end

function check_png(png, wh)
info = imfinfo(png);
assert(strcmp(info.Format, 'PNG'), '%s is not a PNG', png);
assert(info.Width == wh(1) && info.Height == wh(2), '%s is %d x %d pixels, not %d x %d', ...
       png, info.Width, info.Height, wh(1), wh(2));
img = double(imread(png));
img = img / max(1, max(img(:)));
dark = all(img < 0.35, 3);
% A plot's box: a row of dark pixels in one unbroken run of at least 200
% pixels and a column of at least 100 (the smallest panel the demo draws
% is about 120 high).
assert(longest_run(dark) >= 200, '%s has no horizontal axis line: not drawn by print?', png);
assert(longest_run(dark') >= 100, '%s has no vertical axis line: not drawn by print?', png);
% Text: dark pixels outside those lines (tick labels, names, titles).
assert(nnz(dark) > 2000, '%s has almost no dark pixels: no labels', png);
end

function n = longest_run(mask)
% The longest run of true along the rows of MASK.
n = 0;
for r = find(any(mask, 2))'
  d = diff([0 mask(r, :) 0]);
  n = max(n, max(find(d == -1) - find(d == 1)));
end
end
