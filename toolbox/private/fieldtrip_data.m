function dat = fieldtrip_data(hdr, begsample, endsample, chanindx)
% FIELDTRIP_DATA  Samples BEGSAMPLE to ENDSAMPLE of the channels CHANINDX.
%   dat = fieldtrip_data(hdr, begsample, endsample, chanindx) reads from a
%   header of fieldtrip_header: a raw recording through zor_raw_read (only
%   the buffers that hold the samples); epochs and evoked sets from the
%   header's own copy, the trials (or sets) one after another, so a range
%   may start and end anywhere inside or across them.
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
    n = hdr.nSamples;
    t1 = floor((begsample - 1) / n) + 1;
    t2 = floor((endsample - 1) / n) + 1;
    dat = reshape(orig.data(chanindx, :, t1:t2), numel(chanindx), []);
    dat = dat(:, begsample - (t1 - 1) * n:endsample - (t1 - 1) * n);
  case 'evoked'
    ev = orig.evoked;
    lengths = [ev.last] - [ev.first] + 1;
    ends = cumsum(lengths);
    s1 = find(ends >= begsample, 1);
    s2 = find(ends >= endsample, 1);
    before = ends(s1) - lengths(s1);
    parts = cell(1, s2 - s1 + 1);
    for s = s1:s2
      parts{s - s1 + 1} = ev(s).data(chanindx, :);
    end
    dat = cat(2, parts{:});
    dat = dat(:, begsample - before:endsample - before);
end
end
