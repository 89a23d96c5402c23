function dat = fieldtrip_data(hdr, begsample, endsample, chanindx)
% FIELDTRIP_DATA  Samples BEGSAMPLE to ENDSAMPLE of the channels CHANINDX.
%   dat = fieldtrip_data(hdr, begsample, endsample, chanindx) reads from a
%   header of fieldtrip_header: a raw recording through zor_raw_read (only
%   the buffers that hold the samples); epochs and evoked sets from the
%   header's own copy, the trials (or sets) one after another, so a range
%   may start and end anywhere inside or across them. The channels are
%   picked as the samples are taken (no copy of other channels or samples
%   is made on the way).
total = hdr.nSamples * hdr.nTrials;
if ~(isnumeric(begsample) && isscalar(begsample) && isnumeric(endsample) && isscalar(endsample) && ...
     begsample == round(begsample) && endsample == round(endsample) && ...
     begsample >= 1 && endsample <= total && begsample <= endsample)
  base_fail('badArgument', hdr.orig.zor_file, 'samples %s to %s are outside the file (1 to %d) or in the wrong order', ...
            num2str(begsample), num2str(endsample), total);
end
if isempty(chanindx)
  chanindx = 1:hdr.nChans;
end
if ~isnumeric(chanindx) || any(chanindx(:) ~= round(chanindx(:))) || any(chanindx(:) < 1) || any(chanindx(:) > hdr.nChans)
  base_fail('badArgument', hdr.orig.zor_file, 'channels must be indices from 1 to %d', hdr.nChans);
end
chanindx = double(reshape(chanindx, 1, []));
begsample = double(begsample);
endsample = double(endsample);
orig = hdr.orig;
switch orig.zor_kind
  case 'raw'
    if isequal(chanindx, 1:hdr.nChans)
      dat = zor_raw_read(orig, begsample, endsample);
    else
      dat = zor_raw_read(orig, begsample, endsample, chanindx);
    end
  case 'epochs'
    % The trials one after another are the columns of the epochs' data as
    % they lie (a view, not a copy): the range is one selection of them.
    flat = reshape(orig.data, size(orig.data, 1), []);
    dat = flat(chanindx, begsample:endsample);
  case 'evoked'
    % Each set's columns in the range put into the result in turn.
    ev = orig.evoked;
    lengths = [ev.last] - [ev.first] + 1;
    ends = cumsum(lengths);
    dat = zeros(numel(chanindx), endsample - begsample + 1);
    for s = find(ends >= begsample, 1):find(ends >= endsample, 1)
      before = ends(s) - lengths(s);          % samples of the sets before it
      a = max(begsample, before + 1);
      b = min(endsample, ends(s));
      dat(:, a - begsample + 1:b - begsample + 1) = ev(s).data(chanindx, a - before:b - before);
    end
end
end
