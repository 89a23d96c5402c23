function [chantype, chanunit] = fieldtrip_chantypes(info)
% FIELDTRIP_CHANTYPES  FieldTrip's channel types and units of an info.
%   [chantype, chanunit] = fieldtrip_chantypes(info) gives two nchan x 1
%   cells. The types are FieldTrip's for a FIFF file (by channel kind and
%   coil type; trigger channels by logical number: 101 and 102 digital,
%   up to 32 analog, others 'other trigger'; with none of those, 14 to 16
%   digital and up to 13 analog), with the coil type taken without the
%   CTF compensation grade in its upper 16 bits, and CTF's channels typed
%   as FieldTrip types a CTF dataset: axial gradiometers 'meggrad',
%   reference magnetometers 'refmag', reference gradiometers 'refgrad'.
%   The units are those of each channel's unit code: 'T', 'T/m', 'V' (EEG
%   included), 'Am', else 'unknown'.
k = base_kinds();
chs = info.chs;
n = numel(chs);
kind = [chs.kind];
coil = mod([chs.coil_type], 65536);
chantype = repmat({'unknown'}, n, 1);
meg = kind == k.ch.meg;
ref = kind == k.ch.ref_meg;
% FieldTrip's tables of coil types (its ft_chantype for FIFF files).
refmags = [4003 5002 6002 7004 7502];
refgrads = [4004 4005 5003 5004 7503];
chantype(meg & ismember(coil, [2 3012 3013 3014 3015])) = {'megplanar'};
chantype(meg & ismember(coil, [2000 3022 3023 3024 3025 4001 7002 7003 8001 8002 8101 8201])) = {'megmag'};
chantype(meg & ismember(coil, [4002 6001 7001 7501 9001 9101 9102])) = {'megaxial'};
chantype(meg & coil == k.coil.ctf_grad) = {'meggrad'};
chantype(meg & ismember(coil, [refmags refgrads])) = {'ref'};
chantype(ref) = {'ref'};
chantype(ref & ismember(coil, refmags)) = {'refmag'};
chantype(ref & ismember(coil, refgrads)) = {'refgrad'};
words = {k.ch.eeg, 'eeg'; k.ch.mcg, 'mcg'; k.ch.eog, 'eog'; k.ch.emg, 'emg'; ...
         k.ch.ecg, 'ecg'; k.ch.misc, 'misc'; k.ch.resp, 'respiration'};
for w = 1:size(words, 1)
  chantype(kind == words{w, 1}) = words(w, 2);
end
stim = find(kind == k.ch.stim);
if ~isempty(stim)
  logno = [chs(stim).logno];
  if any(logno == 101 | logno == 102)
    chantype(stim) = {'other trigger'};
    chantype(stim(logno <= 32)) = {'analog trigger'};
    chantype(stim(logno == 101 | logno == 102)) = {'digital trigger'};
  elseif any(logno >= 14 & logno <= 16)
    chantype(stim) = {'other trigger'};
    chantype(stim(logno <= 13)) = {'analog trigger'};
    chantype(stim(logno >= 14 & logno <= 16)) = {'digital trigger'};
  else
    chantype(stim) = {'other trigger'};
  end
end
chanunit = repmat({'unknown'}, n, 1);
unit = [chs.unit];
chanunit(unit == k.unit.t) = {'T'};
chanunit(unit == k.unit.t_m) = {'T/m'};
chanunit(unit == k.unit.v) = {'V'};
chanunit(unit == k.unit.am) = {'Am'};
end
