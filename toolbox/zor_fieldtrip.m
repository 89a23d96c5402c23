function out = zor_fieldtrip(filename, hdr, begsample, endsample, chanindx)
% ZOR_FIELDTRIP  FieldTrip reader plug-in: FIFF headers, data and events.
%   FieldTrip calls a reader by its name for the header, the data and the
%   events. A FieldTrip user writes:
%     cfg = [];
%     cfg.dataset     = 'sample_raw.fif';
%     cfg.headerformat = 'zor_fieldtrip';
%     cfg.dataformat   = 'zor_fieldtrip';
%     cfg.eventformat  = 'zor_fieldtrip';
%     cfg.trialdef.eventtype = 'STI101';  cfg.trialdef.prestim = 0.2;  cfg.trialdef.poststim = 0.5;
%     cfg = ft_definetrial(cfg);
%     data = ft_preprocessing(cfg);
%   or hdr = ft_read_header(f, 'headerformat', 'zor_fieldtrip') and the
%   same with ft_read_data ('dataformat') and ft_read_event
%   ('eventformat'). The three calling forms:
%     hdr   = zor_fieldtrip(filename)
%     dat   = zor_fieldtrip(filename, hdr, begsample, endsample, chanindx)
%     event = zor_fieldtrip(filename, hdr)
%   Files: raw recordings (also split into parts, gzipped, with data
%   skips), epochs files and evoked files, of every system the toolbox
%   reads.
%   hdr fields (as FieldTrip's own FIFF reader gives them, where it is
%   right):
%     label, nChans, Fs   channel names (column cell), count, sampling rate
%     nSamples, nTrials   samples a trial and trials: a raw recording is one
%                         trial (of a recording cut short, the samples the
%                         files still hold: it opens with the warning
%                         zor:truncated); an epochs file one trial an epoch; an
%                         evoked file one trial a set when the sets are of
%                         equal length, else one trial of all sets in turn
%     nSamplesPre         -first_samp for a raw recording; the samples
%                         before time zero for epochs; -first of the first
%                         set for equal evoked sets, 0 for unequal ones
%     chantype, chanunit  FieldTrip's words: megmag, megplanar, meggrad
%                         (CTF axial gradiometers), refmag, refgrad, eeg,
%                         eog, ..., 'digital trigger', 'analog trigger';
%                         units 'T', 'T/m', 'V' (EEG too), 'unknown'
%     grad                MEG sensors in head coordinates, cm (Neuromag:
%                         FieldTrip's coil model with one 'balance' montage
%                         a projector; CTF: the coils of each channel with
%                         the compensation matrices as G1BR, G2BR, G3BR
%                         montages, balance.current naming the stored grade
%                         and grad.tra balanced to match, so that
%                         ft_denoise_synthetic changes the grade; other
%                         systems (KIT, BTi/4D, Artemis, OPMs, ...), for
%                         which FieldTrip's own FIFF reader gives none: the
%                         coils at the simplest accuracy of MNE's coil
%                         definitions, with the projector montages)
%     elec                EEG electrodes from each channel's own position, cm
%     orig                the recording as zor_raw_open gives it (info
%                         included), or for epochs and evoked files their
%                         readers' structs; orig.zor_kind is 'raw',
%                         'epochs' or 'evoked'; orig.zor_file is the name
%                         given and orig.zor_stamp identifies the files
%                         read (size, modification time, first bytes)
%   dat is numel(chanindx) x (endsample - begsample + 1), SI units, the
%   toolbox's values (MNE-Python's); samples count from 1 at the first
%   sample and run on across trials (and sets) in a file of several.
%   event is a struct array (type, sample, value, offset, duration): for a
%   raw recording the up-going steps of each trigger channel (type the
%   channel's name, value the new value; a recording without typed trigger
%   channels uses 'STI 014', 'STI 015', 'STI 016'; Neuromag's analog lines
%   STI001 to STI008 also read together as 'Trigger' codes, as FieldTrip
%   reads them), and each annotation (type 'annotation', value its
%   description, sample its onset's, duration in samples); for
%   epochs a 'trial' event an epoch (value its event name, or its code
%   when every name holds '_'); for evoked files an 'average' event a set
%   (value its comment, offset its first sample, duration its length).
%   Every call checks that the files are those hdr.orig was read from and
%   reads them again when they are not, so a file rewritten in the same
%   session is never read with an old header.
%   Errors: those of ZOR_RAW_OPEN, ZOR_READ_EPOCHS and ZOR_READ_EVOKED
%   (zor:wrongKind for a file that holds none of the three);
%   zor:badArgument for a sample range outside the file, channels outside
%   1..nChans, a header not read by zor_fieldtrip or another number of
%   arguments. Warnings: zor:truncated (see ZOR_RAW_OPEN); zor:noisyTrigger
%   for a trigger channel that looks like noise (ignored) or like analog
%   pulses (thresholded), as FieldTrip judges them; zor:badCompensation for
%   a CTF compensation matrix that does not fit its channel names (left
%   out of grad.balance).
%   MNE equivalent: mne.io.read_raw_fif / mne.read_epochs /
%   mne.read_evokeds with get_data.
%
%   Example:
%     hdr = ft_read_header('sample_raw.fif', 'headerformat', 'zor_fieldtrip');
%     dat = ft_read_data('sample_raw.fif', 'header', hdr, 'dataformat', 'zor_fieldtrip');
%
%   See also ZOR_RAW_OPEN, ZOR_RAW_READ, ZOR_READ_EPOCHS, ZOR_READ_EVOKED.
switch nargin
  case 1
    out = fieldtrip_header(filename);
  case 2
    out = fieldtrip_events(fieldtrip_fresh(filename, hdr));
  case 5
    out = fieldtrip_data(fieldtrip_fresh(filename, hdr), begsample, endsample, chanindx);
  otherwise
    base_fail('badArgument', '', ['call it as hdr = zor_fieldtrip(file), ' ...
              'dat = zor_fieldtrip(file, hdr, begsample, endsample, chanindx) or event = zor_fieldtrip(file, hdr)']);
end
end

function hdr = fieldtrip_fresh(filename, hdr)
% The header to read with: the one given while its files are unchanged,
% else the file's header read again.
if ~isstruct(hdr) || ~isfield(hdr, 'orig') || ~isstruct(hdr.orig) || ~isfield(hdr.orig, 'zor_stamp')
  base_fail('badArgument', filename, 'the header was not read by zor_fieldtrip');
end
if ~isequal(fieldtrip_stamp(hdr.orig.zor_stamp.files), hdr.orig.zor_stamp) || ...
    ~isequal(hdr.orig.zor_file, filename)
  hdr = fieldtrip_header(filename);
end
end
