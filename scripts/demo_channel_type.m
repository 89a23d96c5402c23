function [type, unit, factor, color, rank] = demo_channel_type(chs)
% DEMO_CHANNEL_TYPE  The demo's type of each channel, with its display unit.
%   [type, unit, factor, color, rank] = demo_channel_type(chs) takes the
%   channel records of a measurement info (info.chs) and gives, for each
%   channel, the type as MNE-Python names it (cell: 'mag' and 'grad' for the two
%   kinds of MEG sensor, told apart by their unit, 'eeg', 'stim', 'eog',
%   'ref_meg', 'misc', 'chpi', ..., or 'kind N' for a kind it does not
%   name), the unit the demo shows it in (cell: 'fT', 'fT/cm', '\muV',
%   written for the TeX interpreter of Octave's text), the factor from SI
%   units to that unit (row) and a colour (rows of an n x 3 matrix). Units
%   and factors are MNE's defaults for plots; the colours are the demo's.
%   rank orders the types for display as MNE-Python orders them in its
%   plots (magnetometers, gradiometers, EEG, EOG, ...; kinds it does not
%   name last).
kinds = double([chs.kind]);
units = double([chs.unit]);
n = numel(kinds);
type = cell(1, n);
for i = 1:n
  name = fiff_kind_name(kinds(i), 'channel');
  if isempty(name)
    type{i} = sprintf('kind %d', kinds(i));
  elseif strcmp(name, 'MEG')
    if units(i) == 201                                     % 201: T/m
      type{i} = 'grad';
    else
      type{i} = 'mag';
    end
  elseif strncmp(name, 'QUAT_', 5) || strncmp(name, 'HPI_', 4)
    type{i} = 'chpi';
  else
    type{i} = lower(name);
  end
end
% In MNE-Python's order of types for plots.
%        type        unit         factor  colour
table = {'mag',      'fT',        1e15,   [0.00 0.10 0.55];
         'grad',     'fT/cm',     1e13,   [0.15 0.35 0.85];
         'eeg',      '\muV',      1e6,    [0.10 0.10 0.10];
         'eog',      '\muV',      1e6,    [0.10 0.50 0.20];
         'ecg',      '\muV',      1e6,    [0.75 0.10 0.60];
         'resp',     'AU',        1,      [0.20 0.45 0.45];
         'emg',      '\muV',      1e6,    [0.55 0.35 0.10];
         'ref_meg',  'fT',        1e15,   [0.27 0.51 0.71];
         'misc',     'AU',        1,      [0.35 0.35 0.35];
         'stim',     '',          1,      [0.60 0.10 0.10];
         'chpi',     'AU',        1,      [0.35 0.35 0.35];
         'exci',     'AU',        1,      [0.35 0.35 0.35];
         'ias',      'AU',        1,      [0.35 0.35 0.35];
         'syst',     'AU',        1,      [0.35 0.35 0.35];
         'seeg',     'mV',        1e3,    [0.55 0.27 0.07];
         'bio',      '\muV',      1e6,    [0.45 0.45 0.20];
         'ecog',     '\muV',      1e6,    [0.30 0.30 0.30];
         'dbs',      '\muV',      1e6,    [0.18 0.55 0.34];
         'temperature', 'C',      1,      [0.40 0.20 0.20];
         'gsr',      'S',         1,      [0.40 0.40 0.20];
         'gof',      'GOF',       1,      [0.35 0.35 0.35];
         'dipole',   'nAm',       1e9,    [0.30 0.30 0.30];
         'fnirs',    'AU',        1,      [0.67 0.20 0.47]};
unit = repmat({''}, 1, n);
factor = ones(1, n);
color = repmat([0.35 0.35 0.35], n, 1);
[found, row] = ismember(type, table(:, 1));
rank = row;
rank(~found) = size(table, 1) + 1;
for i = find(found)
  unit{i} = table{row(i), 2};
  factor(i) = table{row(i), 3};
  color(i, :) = table{row(i), 4};
end
end
