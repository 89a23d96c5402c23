function hdr = fieldtrip_header(filename)
% FIELDTRIP_HEADER  The FieldTrip header of a raw, epochs or evoked file.
%   hdr = fieldtrip_header(filename) reads the file with the toolbox reader
%   of its kind (zor_raw_open, else zor_read_epochs, else zor_read_evoked:
%   each refuses a file of another kind with zor:wrongKind) and describes it
%   as FieldTrip's header does (see ZOR_FIELDTRIP).
[orig, kind] = fieldtrip_open(filename);
info = orig.info;
hdr = struct();
hdr.label = reshape(info.ch_names, [], 1);
hdr.nChans = info.nchan;
hdr.Fs = info.sfreq;
switch kind
  case 'raw'
    hdr.nSamples = orig.n_available;   % of a recording cut short, what is left
    hdr.nSamplesPre = -orig.first_samp;
    hdr.nTrials = 1;
    files = orig.files;
  case 'epochs'
    hdr.nSamples = numel(orig.times);
    hdr.nSamplesPre = sum(orig.times < 0);
    hdr.nTrials = size(orig.data, 3);
    files = orig.files;
  case 'evoked'
    ev = orig.evoked;
    if all([ev.first] == ev(1).first) && all([ev.last] == ev(1).last)
      hdr.nSamples = ev(1).last - ev(1).first + 1;
      hdr.nSamplesPre = -ev(1).first;
      hdr.nTrials = numel(ev);
    else
      % Sets of unequal length: one trial of all of them in turn, as
      % FieldTrip's own reader gives them; the sets are the file's events.
      hdr.nSamples = sum([ev.last] - [ev.first] + 1);
      hdr.nSamplesPre = 0;
      hdr.nTrials = 1;
    end
    files = orig.files;
end
[hdr.chantype, hdr.chanunit] = fieldtrip_chantypes(info);
[grad, elec] = fieldtrip_sensors(info, hdr.chantype, hdr.chanunit);
if ~isempty(grad)
  hdr.grad = grad;
end
if ~isempty(elec)
  hdr.elec = elec;
end
orig.zor_kind = kind;
orig.zor_file = filename;
orig.zor_stamp = fieldtrip_stamp(files);
hdr.orig = orig;
end

function [orig, kind] = fieldtrip_open(filename)
% The file read by the reader of its kind: each refuses a file of another
% kind with zor:wrongKind, and the next is tried.
readers = {@zor_raw_open, 'raw'; @zor_read_epochs, 'epochs'};
for r = 1:size(readers, 1)
  try
    reader = readers{r, 1};
    orig = reader(filename);
    kind = readers{r, 2};
    return;
  catch err
    if ~strcmp(err.identifier, 'zor:wrongKind')
      rethrow(err);
    end
  end
end
ev = zor_read_evoked(filename);
kind = 'evoked';
[ok, attr] = fileattrib(filename);
if ok
  full = attr.Name;
else
  full = filename;
end
orig = struct('info', ev(1).info, 'evoked', rmfield(ev, 'info'), 'files', {{full}});
end
